#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

// The campus screens' own marks: the vault's expiring and locked entries, the kinds of lost-and-found
// reports and the matcher's button.
namespace CampusLook {

inline constexpr QRgb vaultExpiring = AppColors::warning;   // orange
inline constexpr QRgb vaultLocked = AppColors::brandNight;  // dark navy
inline constexpr AppIcon vaultExpiringIcon = AppIcons::warning;
inline constexpr AppIcon vaultLockedIcon = AppIcons::lock;

inline constexpr AppIcon lostIcon = AppIcons::help;        // a question mark
inline constexpr AppIcon foundIcon = AppIcons::inventory;  // a box
inline constexpr AppIcon matchIcon = AppIcons::psychology;  // a brain
inline constexpr QRgb reportIcon = AppColors::primary;

}  // namespace CampusLook

#include "kit/date_time.h"

#include <QString>

namespace CampusLook {

// A local time as "2026-03-01 02:00:04.512", with three more digits when the microseconds are not zero.
inline QString timeText(const kit::LocalDateTime& time) {
  QString text = time.toIso8601();
  text[10] = u' ';
  return text;
}

}  // namespace CampusLook
