/*
 * Implements a chip that shows one of two looks according to a selected flag set from outside; a
 * click does not change the flag here. The label comes from a two-language text and is read again
 * whenever the app's language changes. Size hints and painting share labelFont, so the measured
 * text and the drawn text agree.
 */
#include "features/auth/presentation/login_mode_chip.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal kRadius = 12;
constexpr int kMinHeight = 46;
}  // namespace

LoginModeChip::LoginModeChip(BiText label, QWidget* parent)
    : QAbstractButton(parent), m_label(std::move(label)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setText(m_label.text());
  // The new language's label can have another width, so the layout is told as well as the painter.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] {
    setText(m_label.text());
    updateGeometry();
    update();
  });
}

void LoginModeChip::setSelected(bool selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  update();
}

QFont LoginModeChip::labelFont() const {
  return AppFonts::font(this, AppTypeRole{14, 700, AppTypeScaling::textOnly});
}

QSize LoginModeChip::sizeHint() const {
  const QFontMetricsF fm(labelFont());
  // A label 61.2 wide rounds up to 62 and gives 62 + 32 = 94; a font 17 high gives 37, so the
  // minimum of 46 applies.
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(m_label.text()))) + 32,
          qMax(kMinHeight, static_cast<int>(std::ceil(fm.height())) + 20)};
}

QSize LoginModeChip::minimumSizeHint() const {
  // A layout may squeeze the chip below its label's width, down to 80; paintEvent then elides the
  // text.
  return {80, sizeHint().height()};
}

void LoginModeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the 1-wide border on pixel centres, so it stays sharp and inside
  // the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor white(Qt::white);
  if (m_selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(white);
  } else {
    p.setPen(QPen(BrandPaint::withOpacity(white, 0.28), 1));
    p.setBrush(BrandPaint::withOpacity(white, underMouse() ? 0.2 : 0.12));
  }
  p.drawRoundedRect(box, kRadius, kRadius);
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::saffron), 0.9), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(2, 2, -2, -2), kRadius - 2, kRadius - 2);
  }
  BrandPaint::drawElided(p, box.adjusted(8, 0, -8, 0), m_label.text(), labelFont(),
                         m_selected ? AppColors::color(AppColors::darkNavy) : white, Qt::AlignCenter);
}
