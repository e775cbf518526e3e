#pragma once

#include "core/theme/app_tokens.h"

#include <QRgb>

// The messaging screens' look: WhatsApp's own green on the group prompt, and the setup page's banner
// (green once the school's account is set, orange before).
namespace CommunicationLook {
inline constexpr QRgb whatsappGreen = 0xFF25D366;
inline constexpr QRgb configured = AppColors::success;
inline constexpr QRgb notConfigured = AppColors::warning;
inline constexpr int promptIconSize = 48;
}  // namespace CommunicationLook
