#pragma once

namespace engine {

// Base of every native plugin object. Plugin interfaces derive from it, so the
// registry can hold any kind and the app can look one up by its interface.
class Plugin {
 public:
  virtual ~Plugin();
};

}  // namespace engine
