#pragma once

#include "engine/plugin.h"

namespace engine {

enum class Permission { camera, microphone, storage, notification, location, speech };
enum class PermissionStatus { granted, denied, permanentlyDenied };

// Runtime permissions the app asks for before using a device.
class PermissionHandler : public Plugin {
 public:
  ~PermissionHandler() override;
  virtual PermissionStatus status(Permission permission) const = 0;
  virtual PermissionStatus request(Permission permission) = 0;
};

}  // namespace engine
