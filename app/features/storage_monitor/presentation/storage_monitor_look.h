#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The storage dashboard's look: the share taken by face data.
namespace StorageMonitorLook {
inline constexpr QRgb faces = AppAccents::purple;
}  // namespace StorageMonitorLook
