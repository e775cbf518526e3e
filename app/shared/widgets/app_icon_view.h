#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QWidget>

#include <optional>

// How big an icon view is and its colour role.
struct AppIconViewOptions {
  // Fixed size in logical pixels; 0 follows the display mode's icon size (plus `grow`).
  qreal size = 0;
  qreal grow = 0;
  QRgb color = AppColors::secondaryText;
  // A badge: the icon on a rounded square of this size tinted with the icon's colour (0: no badge).
  qreal badge = 0;
};

// One icon of the set as a widget: a square in a colour role.
class AppIconView : public QWidget {
  Q_OBJECT
 public:
  using Options = AppIconViewOptions;

  explicit AppIconView(AppIcon icon, Options options = {}, QWidget* parent = nullptr);
  // The same with a colour of its own rather than a colour role (an accent that data chooses).
  AppIconView(AppIcon icon, QColor color, Options options, QWidget* parent = nullptr);

  void setIcon(AppIcon icon);
  void setColor(QRgb color);
  AppIcon icon() const { return m_icon; }
  // The glyph's size as shown now.
  qreal glyphSize() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor _color() const;

  AppIcon m_icon;
  Options m_options;
  std::optional<QColor> m_ownColor;
};
