#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/smart_campus/domain/smart_campus_models.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"

#include <QColor>
#include <QVBoxLayout>

// The inks of the smart-campus screens and their round status badges.
namespace SmartCampusLook {

inline QRgb statusColour(DeviceHealthStatus status) {
  switch (status) {
    case DeviceHealthStatus::online: return AppColors::success;
    case DeviceHealthStatus::offline: return AppColors::danger;
    case DeviceHealthStatus::warning: return AppColors::warning;
    case DeviceHealthStatus::critical: return AppColors::dangerDark;
  }
  return AppColors::success;
}

inline QRgb severityColour(AiThreatSeverity severity) {
  switch (severity) {
    case AiThreatSeverity::low: return 0xFF607D8B;  // blue-grey
    case AiThreatSeverity::medium: return AppAccents::amber;
    case AiThreatSeverity::high: return AppColors::warning;
    case AiThreatSeverity::critical: return AppColors::danger;
  }
  return AppAccents::amber;
}

// A white icon on a filled circle; not a button anyone presses.
inline IconButton* badge(AppIcon icon, QRgb fill, const QString& name) {
  auto* b = new IconButton(icon, BiText(), {},
                           {.color = AppColors::onDark,
                            .fill = fill,
                            .hover = IconButtonHover::none,
                            .iconSize = 22,
                            .boxSize = 40,
                            .fixedSize = true,
                            .focus = Qt::NoFocus,
                            .name = name});
  return b;
}

// Texts from outside (device names, model answers) are never read as markup.
inline AppText* plain(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The holder of a list of cards; `rows` becomes its layout.
inline QWidget* rowsHost(QVBoxLayout*& rows) {
  auto* host = new QWidget;
  rows = new QVBoxLayout(host);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(AppSpace::m);
  return host;
}

// Empties a list that is built again: the old rows leave the screen at once and are deleted later.
inline void clearRows(QVBoxLayout* rows) {
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

}  // namespace SmartCampusLook
