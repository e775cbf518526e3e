#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QWidget>

// One icon of the set as a widget: a square of `size` logical pixels in a colour role.
class AppIconView : public QWidget {
  Q_OBJECT
 public:
  AppIconView(AppIcon icon, qreal size, QRgb color = AppColors::secondaryText, QWidget* parent = nullptr);

  void setIcon(AppIcon icon);
  void setColor(QRgb color);
  AppIcon icon() const { return m_icon; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  qreal m_size;
  QRgb m_color;
};
