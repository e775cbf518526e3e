/*
 * Provides the colour mixing, shadows, text cutting and progress arc that the widgets paint with.
 * A shadow is made by drawing the box as an alpha mask, blurring it with three pairs of box passes
 * and colouring it; the result goes into a cache shared by all callers, and later paints only
 * place the image. The cache has no lock, so shadows must be painted from one thread. Line
 * wrapping only measures, so its caller must draw the lines with the same font.
 */
#include "shared/widgets/brand_paint.h"

#include "core/theme/app_tokens.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <vector>

namespace BrandPaint {

QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(qBound(0.0, color.alphaF() * opacity, 1.0));
  return color;
}

QColor over(const QColor& top, const QColor& base) {
  const qreal a = top.alphaF();
  return QColor::fromRgbF(top.redF() * a + base.redF() * (1 - a), top.greenF() * a + base.greenF() * (1 - a),
                          top.blueF() * a + base.blueF() * (1 - a), 1.0);
}

QMargins Shadow::margins() const {
  // Past one and a half sigma less than a tenth of the shadow's strength is left.
  const int extent = static_cast<int>(std::ceil(1.5 * sigma()));
  const int down = static_cast<int>(std::ceil(dy));
  // The offset moves room from the top to the bottom. Blur 6 and dy 2 give sigma 3.96 and extent
  // 6, so the margins are 6, 4, 6 and 8.
  return {extent, qMax(0, extent - down), extent, extent + down};
}

namespace {

// Widths of three box blurs that together approximate a Gaussian of `sigma`.
std::array<int, 3> boxesFor(qreal sigma) {
  const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // Odd widths have a centre pixel, so the blur does not shift the image. For sigma 4 the ideal is
  // 8.06, lower becomes 7 and upper 9, m is 2, and the boxes are 7, 7 and 9.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const qreal m =
      std::round((12 * sigma * sigma - 3 * lower * lower - 4 * 3 * lower - 3 * 3) / (-4 * lower - 4));
  std::array<int, 3> sizes{};
  for (int i = 0; i < 3; ++i) sizes[i] = i < m ? lower : upper;
  return sizes;
}

// One box blur of radius `r` along rows (stride 1) or columns (stride width).
void boxPass(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal) {
  const int lines = horizontal ? h : w;
  const int len = horizontal ? w : h;
  const int step = horizontal ? 1 : w;
  const float scale = 1.0f / (2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    const int base = horizontal ? line * w : line;
    float acc = 0;
    for (int k = -r; k <= r; ++k) {
      const int i = qBound(0, k, len - 1);
      acc += (k >= 0 && k < len) ? src[base + i * step] : 0.0f;
    }
    for (int i = 0; i < len; ++i) {
      dst[base + i * step] = acc * scale;
      const int out = i - r;
      const int in = i + r + 1;
      if (out >= 0) acc -= src[base + out * step];
      if (in < len) acc += src[base + in * step];
    }
  }
}

QImage blurredBox(QSizeF size, qreal radius, qreal sigma, QRgb rgb, int pad) {
  const int w = static_cast<int>(std::ceil(size.width())) + 2 * pad;
  const int h = static_cast<int>(std::ceil(size.height())) + 2 * pad;
  QImage mask(w, h, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Only the mask's coverage counts, not the colour.
    p.setBrush(AppColors::color(AppColors::printInk));
    p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
  }
  std::vector<float> a(static_cast<size_t>(w) * h), b(a.size());
  for (int y = 0; y < h; ++y) {
    const uchar* line = mask.constScanLine(y);
    for (int x = 0; x < w; ++x) a[y * w + x] = line[x];
  }
  for (int boxSize : boxesFor(sigma)) {
    const int r = (boxSize - 1) / 2;
    boxPass(a, b, w, h, r, true);
    // The second pass writes back to a, so after each round the result is there for the next one
    // and for the colouring below.
    boxPass(b, a, w, h, r, false);
  }
  QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
  const QColor c = QColor::fromRgba(rgb);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const qreal alpha = qBound(0.0f, a[y * w + x], 255.0f) / 255.0 * c.alphaF();
      line[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), qRound(alpha * 255)));
    }
  }
  return out;
}

}  // namespace

void paintShadow(QPainter& painter, const QRectF& box, qreal radius, const Shadow& shadow) {
  if (shadow.color.alpha() == 0 || box.isEmpty()) return;
  // Sigma in half-pixel steps keeps an animated glow to a few dozen cached images.
  const qreal sigma = std::round(shadow.sigma() * 2) / 2;
  const int pad = static_cast<int>(std::ceil(3 * sigma)) + 1;
  static QCache<QString, QImage> cache(64);
  // dy is left out of the key, since it only moves the finished image. The colour's alpha is part
  // of it, so the steps of a fade can each need their own image.
  const QString key = QStringLiteral("%1x%2r%3s%4c%5")
                          .arg(box.width(), 0, 'f', 1)
                          .arg(box.height(), 0, 'f', 1)
                          .arg(radius, 0, 'f', 1)
                          .arg(sigma)
                          .arg(shadow.color.rgba(), 0, 16);
  QImage* image = cache.object(key);
  if (!image) {
    image =
        new QImage(sigma > 0 ? blurredBox(box.size(), radius, sigma, shadow.color.rgba(), pad) : QImage());
    // The cache owns the image and may delete it on a later insert, so the pointer must not be
    // kept beyond this call.
    cache.insert(key, image);
  }
  if (image->isNull()) {
    QPainterPath path;
    path.addRoundedRect(box.translated(0, shadow.dy), radius, radius);
    painter.fillPath(path, shadow.color);
    return;
  }
  painter.drawImage(QPointF(box.left() - pad, box.top() - pad + shadow.dy), *image);
}

void drawElided(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment align) {
  const QFontMetricsF fm(font);
  painter.save();
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(box, static_cast<int>(align) | Qt::TextSingleLine,
                   fm.elidedText(text, Qt::ElideRight, box.width()));
  painter.restore();
}

QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  if (text.isEmpty() || width <= 0) return lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // With maxLines 2 this is reached after one full line. maxLines must be at least 1: with 0 the
    // test never matches and the count is not limited.
    if (lines.size() == maxLines - 1) {
      // The last allowed line takes the rest of the text, cut to fit.
      const QFontMetricsF fm(font);
      lines << fm.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, qreal stroke, qreal turns) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF r = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  // The arc grows and shrinks while it turns, as a Material progress ring does.
  const qreal sweep = 90 + 180 * (0.5 - 0.5 * std::cos(turns * 2 * M_PI * 2));
  // drawArc counts in sixteenths of a degree, and negative is clockwise. From turns 0 to 1 the
  // start goes round twice while the sweep goes 90, 270, 90, 270, 90, so the end meets the
  // beginning without a jump.
  const int start = static_cast<int>(-turns * 360 * 16 * 2);
  painter.drawArc(r, start, static_cast<int>(-sweep * 16));
  painter.restore();
}

}  // namespace BrandPaint
