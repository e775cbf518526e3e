#pragma once

#include "core/theme/app_icon.h"
#include "core/l10n/bi_text.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A white statistic tile: an accent bar, the icon in a tinted square, the value over its label.
class BrandStatTile : public QWidget {
  Q_OBJECT
 public:
  BrandStatTile(AppIcon icon, BiText value, BiText label, QColor accent, QWidget* parent = nullptr);

  // 220 px above a window width of 1440, else 200.
  static int widthFor(int windowWidth) { return windowWidth > 1440 ? 220 : 200; }

  void setValue(BiText value);
  // Paints the value in `color` rather than the text colour.
  void setValueColor(QColor color);
  QString value() const { return m_value.text(); }
  QString label() const { return m_label.text(); }
  // The value and label as painted at the current width.
  QString shownValue() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF textRect() const;

  AppIcon m_icon;
  BiText m_value;
  BiText m_label;
  QColor m_accent;
  std::optional<QColor> m_valueColor;
};
