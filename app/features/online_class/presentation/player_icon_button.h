#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/video_tokens.h"
#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QRgb>

#include <functional>

// How a player button looks: its icon colour, an optional round fill behind it, and its sizes.
struct PlayerIconButtonStyle {
  QRgb iconColor = AppColors::onDark;
  // Fully transparent: no fill.
  QRgb fill = 0;
  qreal iconSize = 26;
  int boxSize = 44;
};

// A round icon button of the players, on dark video: icon, tooltip and colour change with what it
// stands for (play or pause, pen or pen off).
class PlayerIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  using Style = PlayerIconButtonStyle;

  PlayerIconButton(AppIcon icon, QString tooltip, std::function<void()> action, Style style = {},
                   QWidget* parent = nullptr);

  AppIcon icon() const { return m_icon; }
  void setIcon(AppIcon icon);
  const Style& style() const { return m_style; }
  void setStyle(const Style& style);

  QSize sizeHint() const override { return {m_style.boxSize, m_style.boxSize}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  Style m_style;
};
