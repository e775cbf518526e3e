/*
 * Paints a wide button with a pulsing glow, a spreading gradient and a band of light that crosses
 * it. A ticker, running only while the button is shown, turns the time since construction into a
 * cycle position from 0 up to 1 and asks for a repaint; glow, gradient and band are all worked out
 * from that one value. The widget is larger than the visible body by the margins of the largest
 * glow, and both size and painting rely on that same room.
 */
#include "shared/widgets/ai_glow_button.h"

#include "core/theme/app_tokens.h"

#include "core/theme/app_icon.h"
#include "shared/widgets/ai_glow_look.h"
#include "shared/widgets/brand_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kGlowRadius = 14;
constexpr qreal kGlowSide = 16;
constexpr qreal kEmojiGap = 12;
constexpr qreal kArrow = 24;
const QColor kOrange = QColor::fromRgba(AiGlowLook::glow);
// The largest glow: strength 0.8, blur 26.
const BrandPaint::Shadow kRoom{kOrange, 4, 26};

QFont glowTitleFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{16, 900, AppTypeScaling::textOnly});
}
QFont glowSubtitleFont(const QWidget* w) {
  return AppFonts::font(w, AppTypeRole{12, 400, AppTypeScaling::textOnly});
}
QFont emojiFont(const QWidget* w) {
  QFont f = AppFonts::font(w, AppTypeRole{26, 400, AppTypeScaling::textOnly});
  // The colour emoji family goes first so that it is preferred for the glyph; the theme's families
  // stay behind it as fallbacks.
  f.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + f.families());
  return f;
}
}  // namespace

AiGlowButton::AiGlowButton(BiText title, BiText subtitle, QString emoji, std::function<void()> action,
                           qreal height, QWidget* parent)
    : QAbstractButton(parent),
      m_title(std::move(title)),
      m_subtitle(std::move(subtitle)),
      m_emoji(std::move(emoji)),
      m_action(std::move(action)),
      m_height(height),
      m_startMs(ClockTicker::nowMs()),
      m_ticker([this] { _tick(); }) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setText(m_title.text());
  BiText::followLanguage(this);
  // Painting and measuring read m_title themselves; this keeps the button's own text() in the
  // current language as well.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { setText(m_title.text()); });
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Without an action the button stays enabled and a click does nothing.
    if (m_action) m_action();
  });
}

AiGlowButton::~AiGlowButton() {
  // The ticker's callback uses this object, so it is stopped before the members are destroyed.
  m_ticker.stop();
}

qreal AiGlowButton::glowStrengthAt(qreal v) {
  // A triangle wave: 0 at both ends of the cycle and 1 in the middle. The strength is 0.45 at v =
  // 0, 0.625 at 0.25, 0.8 at 0.5 and 0.45 again at 1, so the restart of the cycle shows no jump.
  const qreal pulse = 1 - std::abs(2 * v - 1);
  return 0.45 + 0.35 * pulse;
}

void AiGlowButton::showEvent(QShowEvent* event) {
  m_ticker.start();
  QAbstractButton::showEvent(event);
}

void AiGlowButton::hideEvent(QHideEvent* event) {
  m_ticker.stop();
  QAbstractButton::hideEvent(event);
}

void AiGlowButton::_tick() {
  const qint64 elapsed = ClockTicker::nowMs() - m_startMs;
  // The start time is not reset when the button is hidden, so on its return the cycle stands where
  // the clock has taken it. The remainder keeps the value below 1.
  m_value = (elapsed % kCycleMs) / static_cast<qreal>(kCycleMs);
  update();
}

QRectF AiGlowButton::bodyRect() const {
  // Taking off the room of the largest glow keeps the body still while the glow grows and shrinks
  // around it.
  return QRectF(rect()).marginsRemoved(kRoom.margins());
}

QSize AiGlowButton::sizeHint() const {
  const QMargins m = kRoom.margins();
  const qreal text = qMax(QFontMetricsF(glowTitleFont(this)).horizontalAdvance(m_title.text()),
                          QFontMetricsF(glowSubtitleFont(this)).horizontalAdvance(m_subtitle.text()));
  // The sum follows paintEvent() from left to right; the 12 is the gap before the arrow, so a
  // change to either place belongs in both.
  const qreal w = kGlowSide + QFontMetricsF(emojiFont(this)).horizontalAdvance(m_emoji) + kEmojiGap + text +
                  12 + kArrow + kGlowSide;
  return {static_cast<int>(std::ceil(w)) + m.left() + m.right(),
          static_cast<int>(std::ceil(m_height)) + m.top() + m.bottom()};
}

QSize AiGlowButton::minimumSizeHint() const {
  const QMargins m = kRoom.margins();
  // Comes to 174 plus the margins whatever the texts are, so a long title is elided in a narrow
  // layout and does not hold it wide.
  return {static_cast<int>(kGlowSide * 2 + 26 + kEmojiGap + 80 + kArrow) + m.left() + m.right(),
          sizeHint().height()};
}

void AiGlowButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body = bodyRect();
  const qreal v = m_value;
  const qreal e = glowStrength();
  // The blur grows with the strength, from 22.5 at 0.45 to 26 at 0.8, the size kRoom reserves.
  BrandPaint::paintShadow(p, body, kGlowRadius, {BrandPaint::withOpacity(kOrange, e), 4, 18 + 10 * e});

  QPainterPath shape;
  shape.addRoundedRect(body, kGlowRadius, kGlowRadius);
  // The gradient spreads from the button's own width (v = 0) to three times it (v = 1), about its centre.
  const qreal half = body.width() / 2;
  const qreal cx = body.center().x();
  QLinearGradient g(QPointF(cx + (-1 - 2 * v) * half, 0), QPointF(cx + (2 * v + 1) * half, 0));
  g.setColorAt(0, QColor::fromRgba(AiGlowLook::sweepStart));
  g.setColorAt(0.45, QColor::fromRgba(AiGlowLook::sweepOrange));
  g.setColorAt(0.7, QColor::fromRgba(AiGlowLook::sweepAmber));
  g.setColorAt(1, QColor::fromRgba(AiGlowLook::sweepOrange));
  p.fillPath(shape, g);

  p.save();
  // The clip keeps the band and the press shade inside the rounded corners; it is lifted before
  // emoji, arrow and texts are drawn.
  p.setClipPath(shape);
  const qreal bandW = 0.35 * body.width();
  // The band is 0.35 of the width and starts from -0.5 to 1.4 widths. At v = 0 it ends at -0.15,
  // left of the body, and at v = 1 it lies past the right edge, so its jump back is not seen.
  const qreal bandLeft = body.left() + (1.9 * v - 0.5) * body.width();
  QLinearGradient shine(QPointF(bandLeft, 0), QPointF(bandLeft + bandW, 0));
  shine.setColorAt(0, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0));
  shine.setColorAt(0.5, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.55));
  shine.setColorAt(1, BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0));
  p.fillRect(QRectF(bandLeft, body.top(), bandW, body.height()), shine);
  if (isDown()) p.fillPath(shape, BrandPaint::withOpacity(AppColors::color(AppColors::pressShade), 0.08));
  p.restore();

  const QFont ef = emojiFont(this);
  const qreal emojiW = QFontMetricsF(ef).horizontalAdvance(m_emoji);
  p.setFont(ef);
  p.setPen(AppColors::color(AppColors::onDark));
  p.drawText(QRectF(body.left() + kGlowSide, body.top(), emojiW + 2, body.height()), Qt::AlignCenter,
             m_emoji);

  const QRectF arrow(body.right() - kGlowSide - kArrow, body.center().y() - kArrow / 2, kArrow, kArrow);
  AppIcons::arrowForward.paint(p, arrow, kArrow, AppColors::color(AppColors::onDark));

  const qreal tx = body.left() + kGlowSide + emojiW + kEmojiGap;
  // The texts get what lies between emoji and arrow: in a body 300 wide from 0 with an emoji of
  // 30, they start at 58, the arrow at 260, and 190 remain.
  const qreal tw = arrow.left() - 12 - tx;
  const QFont tf = glowTitleFont(this), sf = glowSubtitleFont(this);
  const qreal th = QFontMetricsF(tf).height(), sh = QFontMetricsF(sf).height();
  // Title and subtitle are centred as one block: lines of 22 and 16 in a body 80 high start 21
  // below its top.
  const qreal top = body.center().y() - (th + sh) / 2;
  BrandPaint::drawElided(p, QRectF(tx, top, tw, th), m_title.text(), tf, AppColors::color(AppColors::onDark));
  BrandPaint::drawElided(p, QRectF(tx, top + th, tw, sh), m_subtitle.text(), sf,
                         BrandPaint::withOpacity(AppColors::color(AppColors::onDark), 0.9));
}
