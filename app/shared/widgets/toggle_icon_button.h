#pragma once

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QRgb>
#include <QString>

#include <functional>

// How a toggle icon button looks: its colours when selected and when not, and its sizes.
struct ToggleIconButtonStyle {
  QRgb selectedColor = AppColors::primary;
  // Behind the icon while selected (a light wash of the selected colour).
  QRgb selectedWash = 0x1F1565C0;
  QRgb idleColor = 0x8A000000;
  qreal iconSize = 24;
  qreal boxSize = 40;
};

// A round icon button of a tool strip: a tooltip, an action on a press and a selected state shown by its
// colours. Strips whose texts do not follow the language give the tooltip as it is.
class ToggleIconButton : public QAbstractButton {
  Q_OBJECT
 public:
  using Style = ToggleIconButtonStyle;

  ToggleIconButton(AppIcon icon, QString tooltip, std::function<void()> action, Style style = {},
                   QWidget* parent = nullptr);

  AppIcon icon() const { return m_icon; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  // The icon's colour as painted now.
  QRgb iconColor() const { return m_selected ? m_style.selectedColor : m_style.idleColor; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppIcon m_icon;
  Style m_style;
  bool m_selected = false;
};
