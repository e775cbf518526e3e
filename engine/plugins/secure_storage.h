#pragma once

#include "engine/plugin.h"

#include <memory>

namespace kit {
class SecureStore;
}

namespace engine {

// The platform's store of secrets, handed to the app as the kit's secure store.
class SecureStorage : public Plugin {
 public:
  ~SecureStorage() override;
  virtual std::shared_ptr<kit::SecureStore> secureStore() = 0;
};

}  // namespace engine
