#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The quick-teach launcher's look: its pale card (the launcher itself takes the teal accent).
namespace QuickTeachLook {
inline constexpr QRgb fill = 0xFFF1F8F7;
}  // namespace QuickTeachLook
