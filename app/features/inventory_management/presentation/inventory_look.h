#pragma once

#include "core/theme/app_tokens.h"
#include "core/theme/app_icon.h"
#include "features/inventory_management/domain/models/inventory_models.h"
#include "shared/widgets/app_text.h"

// The inventory screens' own look: one dark-blue glyph per category, the wrench of the maintenance
// log, the scanner of the lookup and the greys of the failed list.
namespace InventoryLook {

inline constexpr AppIcon chair = AppIcons::chair;
inline constexpr AppIcon flask = AppIcons::science;
inline constexpr AppIcon football = AppIcons::sportsSoccer;
inline constexpr AppIcon socket = AppIcons::electricalServices;
inline constexpr AppIcon wrench = AppIcons::build;
inline constexpr AppIcon scanner = AppIcons::qrCodeScanner;
inline constexpr AppIcon money = AppIcons::currencyRupee;

inline constexpr QRgb categoryColor = AppColors::primaryInk;  // dark blue
inline constexpr QRgb failedGrey = AppColors::mutedText;
inline constexpr QRgb diagnosticInk = AppColors::outline;  // blue-grey

inline AppIcon categoryIcon(AssetCategory category) {
  switch (category) {
    case AssetCategory::smartBoard: return AppIcons::tv;
    case AssetCategory::computer: return AppIcons::computer;
    case AssetCategory::printer: return AppIcons::print;
    case AssetCategory::projector: return AppIcons::videoCamera;
    case AssetCategory::furniture: return chair;
    case AssetCategory::labEquipment: return flask;
    case AssetCategory::sportsEquipment: return football;
    case AssetCategory::libraryAsset: return AppIcons::book;
    case AssetCategory::electricalEquipment: return socket;
    case AssetCategory::other: return AppIcons::inventory;
  }
  return AppIcons::inventory;
}

// Names, places and suppliers people typed are shown as they are, never read as markup.
inline AppText* plainText(const QString& text, AppTextOptions options = {}) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace InventoryLook
