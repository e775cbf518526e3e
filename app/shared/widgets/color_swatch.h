#pragma once

#include "core/theme/app_tokens.h"

#include <QAbstractButton>
#include <QRgb>

#include <functional>

// How a colour swatch looks: its diameter and its border when chosen and when not.
struct ColorSwatchStyle {
  qreal diameter = 22;
  // The height of the button, the swatch centred in it (its diameter when 0): the row of a tool strip.
  qreal boxHeight = 0;
  qreal boxWidth = 0;
  // A rounded cell behind the swatch while chosen (0: none).
  QRgb selectedWash = 0;
  QRgb selectedBorder = AppColors::primary;
  qreal selectedBorderWidth = 2;
  QRgb idleBorder = AppColors::outline;
  qreal idleBorderWidth = 1;  // 0: no border
};

// A round swatch of one colour that can be tapped; the chosen one has a border of its own.
class ColorSwatch : public QAbstractButton {
  Q_OBJECT
 public:
  using Style = ColorSwatchStyle;

  ColorSwatch(QRgb color, std::function<void()> action, Style style = {}, QWidget* parent = nullptr);

  QRgb color() const { return m_color; }
  void setSelected(bool selected);
  bool isSelected() const { return m_selected; }
  // The border as painted now: its colour and width.
  QRgb borderColor() const { return m_selected ? m_style.selectedBorder : m_style.idleBorder; }
  qreal borderWidth() const { return m_selected ? m_style.selectedBorderWidth : m_style.idleBorderWidth; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRgb m_color;
  Style m_style;
  bool m_selected = false;
};
