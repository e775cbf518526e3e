/*
 * Draws a wide clickable card with an icon square at the left, a pill with a label and play icon
 * at the right, and a title and subtitle in between. Both side blocks keep their size, and the
 * text takes what is left, cut with an ellipsis when that is too narrow. One helper gives the
 * pill's width to the size hint, the minimum and the painting. The pill is only painted: the whole
 * widget is one button, so a click anywhere on it runs the action.
 */
#include "shared/widgets/brand_primary_action_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kPrimaryCardMinHeight = 104;
constexpr qreal kPad = 16;
constexpr qreal kPrimaryCardSquare = 56;
constexpr qreal kPillHeight = 48;
constexpr qreal kPlay = 20;
constexpr qreal kPillGap = 6;
const BrandPaint::Shadow kShadow{QColor::fromRgba(AppColors::cardShadow), 4, 12};

QFont primaryCardTitleFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{20, 700, AppTypeScaling::textOnly});
}
QFont primaryCardSubtitleFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{14, 500, AppTypeScaling::textOnly});
}
QFont pillFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{15, 700, AppTypeScaling::textOnly});
}
}  // namespace

BrandPrimaryActionCard::BrandPrimaryActionCard(BiText title, BiText subtitle, BiText actionLabel,
                                               AppIcon icon, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      m_title(std::move(title)),
      m_subtitle(std::move(subtitle)),
      m_actionLabel(std::move(actionLabel)),
      m_icon(icon),
      m_action(std::move(action)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint on enter and leave, which painting needs because it asks underMouse() for the
  // hover tint.
  setAttribute(Qt::WA_Hover);
  setText(m_title.text());
  BiText::followLanguage(this);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

QRectF BrandPrimaryActionCard::cardRect() const {
  return QRectF(rect()).marginsRemoved(kShadow.margins());
}

qreal BrandPrimaryActionCard::pillWidth() const {
  // 20 px at each end and 6 between the label and the 20 px play icon: 66 plus the label.
  return 20 + QFontMetricsF(pillFont(this)).horizontalAdvance(m_actionLabel.text()) + kPillGap + kPlay + 20;
}

QSize BrandPrimaryActionCard::sizeHint() const {
  const QMargins m = kShadow.margins();
  const qreal textW = qMax(QFontMetricsF(primaryCardTitleFont(this)).horizontalAdvance(m_title.text()),
                           QFontMetricsF(primaryCardSubtitleFont(this)).horizontalAdvance(m_subtitle.text()));
  const qreal textH =
      primaryCardTitleFont(this).pixelSize() * 1.25 + QFontMetricsF(primaryCardSubtitleFont(this)).height();
  const qreal w = kPad + kPrimaryCardSquare + 12 + textW + 12 + pillWidth() + kPad;
  // The icon square and padding need 56 + 32 = 88, so the card stays at 104 until the two text
  // lines together pass 72 px. The shadow then adds 8 above and 16 below, 128 in all.
  const qreal h = qMax(kPrimaryCardMinHeight, qMax(kPrimaryCardSquare, textH) + 2 * kPad);
  return {static_cast<int>(std::ceil(w)) + m.left() + m.right(),
          static_cast<int>(std::ceil(h)) + m.top() + m.bottom()};
}

QSize BrandPrimaryActionCard::minimumSizeHint() const {
  const QMargins m = kShadow.margins();
  // Only 80 px are kept for the text here, against its full width in the size hint, so a layout
  // can squeeze the card down to 192 plus the pill, plus 24 for the shadow.
  const qreal w = kPad + kPrimaryCardSquare + 12 + 80 + 12 + pillWidth() + kPad;
  return {static_cast<int>(std::ceil(w)) + m.left() + m.right(), sizeHint().height()};
}

void BrandPrimaryActionCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = cardRect();
  BrandPaint::paintShadow(p, card, 16, kShadow);
  QPainterPath shape;
  shape.addRoundedRect(card, 16, 16);
  QLinearGradient g(card.topLeft(), card.bottomRight());
  g.setColorAt(0, AppColors::color(AppColors::primary));
  g.setColorAt(1, AppColors::color(AppColors::brandDeep));
  p.fillPath(shape, g);
  // The tint fills the same path as the gradient, so it keeps the rounded corners. A press wins
  // over hover.
  if (isDown()) {
    p.fillPath(shape, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.10));
  } else if (underMouse()) {
    p.fillPath(shape, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.06));
  }

  const QRectF inner = card.adjusted(kPad, kPad, -kPad, -kPad);
  const QRectF square(inner.left(), inner.center().y() - kPrimaryCardSquare / 2, kPrimaryCardSquare,
                      kPrimaryCardSquare);
  p.setPen(Qt::NoPen);
  p.setBrush(BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.15));
  p.drawRoundedRect(square, 12, 12);
  m_icon.paint(p, square, 32, AppColors::color(AppColors::onDark));

  const qreal pw = pillWidth();
  const QRectF pill(inner.right() - pw, inner.center().y() - kPillHeight / 2, pw, kPillHeight);
  p.setBrush(AppColors::color(AppColors::brandAccent));
  p.drawRoundedRect(pill, 24, 24);
  const QFont pf = pillFont(this);
  const qreal labelW = QFontMetricsF(pf).horizontalAdvance(m_actionLabel.text());
  const QColor ink = AppColors::color(AppColors::onBrandAccent);
  // One px over the measured width, so that rounding does not cut the label; it comes out of the 6
  // px gap before the play icon.
  BrandPaint::drawElided(p, QRectF(pill.left() + 20, pill.top(), labelW + 1, pill.height()),
                         m_actionLabel.text(), pf, ink);
  AppIcons::playArrow.paint(p, QRectF(pill.right() - 20 - kPlay, pill.center().y() - kPlay / 2, kPlay, kPlay),
                            kPlay, ink);

  const qreal tx = square.right() + 12;
  // What is left between the two 12 px gaps; 80 px at the minimum width.
  const qreal tw = pill.left() - 12 - tx;
  const QFont tf = primaryCardTitleFont(this), sf = primaryCardSubtitleFont(this);
  const qreal th = qMax(tf.pixelSize() * 1.25, QFontMetricsF(tf).height());
  const qreal sh = QFontMetricsF(sf).height();
  // Both lines are centred as one block. The title's line is at least 1.25 times its pixel size,
  // which is 25 at 20 px.
  const qreal top = inner.center().y() - (th + sh) / 2;
  BrandPaint::drawElided(p, QRectF(tx, top, tw, th), m_title.text(), tf, AppColors::color(AppColors::onDark));
  BrandPaint::drawElided(p, QRectF(tx, top + th, tw, sh), m_subtitle.text(), sf,
                         BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.85));
}
