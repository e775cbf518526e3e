#pragma once

#include "engine/plugin.h"

#include <QString>

namespace engine {

enum class LocalAuthResult { authenticated, failed, notAvailable };

// The device's own check of the user (fingerprint, face, device PIN).
class LocalAuth : public Plugin {
 public:
  ~LocalAuth() override;
  virtual bool isDeviceSupported() const = 0;
  virtual LocalAuthResult authenticate(const QString& reason) = 0;
};

}  // namespace engine
