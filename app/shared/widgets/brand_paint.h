#pragma once

#include "core/theme/app_fonts.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

// Painting helpers the brand components share.
namespace BrandPaint {

// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);
// `over` (with its alpha) laid over the opaque `base`.
QColor over(const QColor& over, const QColor& base);

// A soft shadow of a rounded box: colour, downward offset and blur radius (logical pixels).
struct Shadow {
  QColor color;
  qreal dy = 0;
  qreal blur = 0;

  qreal sigma() const { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }
  // Room a widget keeps around its box so the visible part of the shadow is not cut off.
  QMargins margins() const;
};

// Paints `shadow` of the rounded rectangle `box`; blurred images are cached.
void paintShadow(QPainter& painter, const QRectF& box, qreal radius, const Shadow& shadow);

// One line, cut with an ellipsis when it does not fit `box`'s width.
void drawElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// Breaks `text` into at most `maxLines` lines of `width`; the last one ends in an ellipsis when text is left.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines);

// A circular progress arc (a quarter-to-three-quarter sweep) rotated by `turns` (0..1).
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke, qreal turns);

}  // namespace BrandPaint
