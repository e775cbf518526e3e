/*
 * Draws a rounded gradient square with a school icon and, when asked, two lines of text to its
 * right. The corner radius, icon and font sizes scale with the one given size, while the gap and
 * letter spacing stay fixed. The size hint and the painting work out the line heights by the same
 * rule, so the two must be kept in step.
 */
#include "shared/widgets/brand_mark.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {
const QString kName = QStringLiteral("Lumora");
const QString kTagline = QStringLiteral("Smart Education Platform");
constexpr qreal kMarkGap = 10;
constexpr qreal kLineHeight = 1.1;
}  // namespace

BrandMark::BrandMark(qreal size, bool withText, QWidget* parent)
    : QWidget(parent), m_size(size), m_withText(withText) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont BrandMark::nameFont() const {
  QFont f = AppFonts::font(this, AppTypeRole{m_size * 0.42, 700, AppTypeScaling::textOnly});
  // The spacing counts in horizontalAdvance too, so measuring with a font that lacks it would give
  // too small a width.
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
  return f;
}

QFont BrandMark::taglineFont() const {
  QFont f = AppFonts::font(this, AppTypeRole{m_size * 0.24, 500, AppTypeScaling::textOnly});
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  return f;
}

QSize BrandMark::sizeHint() const {
  const int side = static_cast<int>(std::ceil(m_size));
  if (!m_withText) return {side, side};
  const QFontMetricsF name(nameFont()), tag(taglineFont());
  const qreal textW = qMax(name.horizontalAdvance(kName), tag.horizontalAdvance(kTagline));
  // Each line takes the larger of the font's height and 1.1 times its pixel size. The sum may
  // exceed the square, and then the text sets the widget's height.
  const qreal textH = qMax(name.height(), nameFont().pixelSize() * kLineHeight) +
                      qMax(tag.height(), taglineFont().pixelSize() * kLineHeight);
  return {static_cast<int>(std::ceil(m_size + kMarkGap + textW)) + 1,
          static_cast<int>(std::ceil(qMax(m_size, textH)))};
}

void BrandMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The square keeps its size and is centred vertically: 34 in a height of 40 starts 3 px down. At
  // that size its radius is 9.52 and its icon 21.08.
  const QRectF square(0, (height() - m_size) / 2, m_size, m_size);
  QLinearGradient g(square.topLeft(), square.bottomRight());
  g.setColorAt(0, AppColors::color(AppColors::brandAccent));
  g.setColorAt(1, AppColors::color(AppColors::brandAccentLight));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(square, m_size * 0.28, m_size * 0.28);
  AppIcons::school.paint(p, square, m_size * 0.62, AppColors::color(AppColors::onDark));
  if (!m_withText) return;

  const QFont nf = nameFont(), tf = taglineFont();
  const qreal nh = qMax(QFontMetricsF(nf).height(), nf.pixelSize() * kLineHeight);
  const qreal th = qMax(QFontMetricsF(tf).height(), tf.pixelSize() * kLineHeight);
  const qreal x = m_size + kMarkGap;
  const qreal top = (height() - nh - th) / 2;
  BrandPaint::drawElided(p, QRectF(x, top, width() - x, nh), kName, nf, AppColors::color(AppColors::onDark));
  BrandPaint::drawElided(p, QRectF(x, top + nh, width() - x, th), kTagline, tf,
                         BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.7));
}
