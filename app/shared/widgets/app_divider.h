#pragma once

#include "core/theme/app_tokens.h"

#include <QWidget>

// A one-pixel horizontal line in a colour role (the card outline on light surfaces by default).
class AppDivider : public QWidget {
  Q_OBJECT
 public:
  explicit AppDivider(QRgb color = AppColors::outlineVariant, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb m_color;
};
