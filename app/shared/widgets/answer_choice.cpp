/*
 * Lays out and paints one answer button, either as a wrapping card row or as a centred block, and
 * blends its colours when the marking changes. setMark() stores the look now on screen and
 * restarts the tween, whose ticks call update(); paintEvent() then asks _current() for the mix
 * between the stored look and that of the present mark. Measuring and painting share the font,
 * padding, lead and mark helpers, so a change to one of these moves both the height asked for and
 * the drawing.
 */
#include "shared/widgets/answer_choice.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QPainter>

#include <cmath>

namespace {

// heightForWidth() and paintEvent() both wrap with this limit; with different limits a long label
// could outgrow its row or leave blank space.
constexpr int kChoiceMaxLines = 4;
constexpr qreal kChoiceRadius = AppRadius::l;

// Mixes each channel, alpha included, in a straight line: a red of 0.2 going to 1.0 is 0.4 at t =
// 0.25. t has to stay within 0 to 1 to keep the channels in the range fromRgbF() accepts.
QColor blend(const QColor& from, const QColor& to, qreal t) {
  return QColor::fromRgbF(
      from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
      from.blueF() + (to.blueF() - from.blueF()) * t, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace

AnswerChoice::AnswerChoice(BiText label, AnswerChoiceOptions options, QWidget* parent)
    : QAbstractButton(parent),
      m_label(std::move(label)),
      m_options(std::move(options)),
      m_blend(kMarkingMs, [this] { update(); }) {
  // The blend starts out finished, so a new button shows the unmarked look without a transition.
  m_from = _lookOf(m_mark);
  m_blend.setTarget(1, true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAccessibleName(m_label.text());
  setFocusPolicy(Qt::TabFocus);  // a tap marks the answer; a focus ring would only cover the marking
  BiText::followLanguage(this);
  // Without an action the button is still enabled and clicks still arrive here, so the empty
  // function must be kept from being called.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

void AnswerChoice::setMark(AnswerMark mark) {
  if (mark == m_mark) return;
  // Has to come before m_mark changes, because _current() reads it. In mid-blend it yields the
  // mixed colours on screen, so a second change goes on from those instead of jumping.
  m_from = _current();
  m_mark = mark;
  m_blend.setTarget(0, true);
  m_blend.setTarget(1);
}

void AnswerChoice::setAction(std::function<void()> action) {
  m_action = std::move(action);
  setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A judged block turns solid green or red with onDark ink, while a judged card keeps its usual
// text colour and shows the strong colour in its border and lead circle.
AnswerChoice::Look AnswerChoice::_lookOf(AnswerMark mark) const {
  const QColor white = AppColors::color(AppColors::surface);
  const QColor onFill = AppColors::color(AppColors::onDark);
  const QColor text = AppColors::color(AppColors::onSurface);
  const QColor blue = AppColors::color(AppColors::primary);
  const QColor green = AppColors::color(AppColors::success);
  const QColor red = AppColors::color(AppColors::danger);
  const bool block = m_options.shape == AnswerChoiceShape::block;
  switch (mark) {
    case AnswerMark::chosen:
      return {AppColors::color(AppColors::infoFill), blue, block ? blue : text, blue, onFill};
    case AnswerMark::right:
      return block ? Look{green, green, onFill, green, onFill}
                   : Look{AppColors::color(AppColors::successFill), green, text, green, onFill};
    case AnswerMark::wrong:
      return block ? Look{red, red, onFill, red, onFill}
                   : Look{AppColors::color(AppColors::dangerFill), red, text, red, onFill};
    case AnswerMark::none: break;
  }
  return {white, AppColors::color(AppColors::outlineVariant), text, AppColors::color(AppColors::fieldFill),
          AppColors::color(AppColors::secondaryText)};
}

AnswerChoice::Look AnswerChoice::_current() const {
  const Look to = _lookOf(m_mark);
  const qreal t = m_blend.value();
  if (t >= 1) return to;
  return {blend(m_from.surface, to.surface, t), blend(m_from.border, to.border, t),
          blend(m_from.ink, to.ink, t), blend(m_from.leadFill, to.leadFill, t),
          blend(m_from.leadInk, to.leadInk, t)};
}

QFont AnswerChoice::_labelFont() const {
  const bool block = m_options.shape == AnswerChoiceShape::block;
  return AppFonts::font(this, block ? AppType::title.sized(22) : AppType::bodyLarge.sized(17));
}

qreal AnswerChoice::_padding() const {
  return UiScale::isSmartBoard(this) ? AppSpace::l + 2 : AppSpace::m + 2;
}

qreal AnswerChoice::_leadSize() const {
  return m_options.lead.isEmpty() ? 0 : UiScale::iconSize(this) + 10;
}

qreal AnswerChoice::_markSize() const {
  return UiScale::iconSize(this);
}

// Takes off the padding at both ends, the mark with one gap and, if there is a lead, the lead with
// another. With padding 14 and icons of 24, a 200 wide card with a lead loses 42 + 24 + 34 + 14 =
// 114 and keeps 86. The floor of 40 keeps the wrapping width positive on very narrow cards.
qreal AnswerChoice::_textWidth(qreal width) const {
  const qreal pad = _padding();
  qreal used = 2 * pad + _markSize() + pad;
  if (!m_options.lead.isEmpty()) used += _leadSize() + pad;
  return std::max<qreal>(40, width - used);
}

// The taller of the text and the lead circle decides the height. An empty label still counts as
// one line, and rounding up keeps a fraction of a pixel from being cut off.
int AnswerChoice::heightForWidth(int width) const {
  const QFont font = _labelFont();
  const QStringList lines = BrandPaint::wrapLines(m_label.text(), font, _textWidth(width), kChoiceMaxLines);
  const qreal text = std::max<qsizetype>(1, lines.size()) * QFontMetricsF(font).lineSpacing();
  return static_cast<int>(std::ceil(std::max(text, _leadSize()) + 2 * _padding()));
}

QSize AnswerChoice::sizeHint() const {
  if (m_options.shape == AnswerChoiceShape::block) {
    const int height = static_cast<int>(UiScale::buttonHeight(this) * 1.6);
    const int width = static_cast<int>(QFontMetricsF(_labelFont()).horizontalAdvance(m_label.text())) + 64;
    return {std::max(width, 160), height};
  }
  // 480 is only a preferred width; a layout that honours height-for-width asks heightForWidth()
  // again with the real one.
  return {480, heightForWidth(480)};
}

QSize AnswerChoice::minimumSizeHint() const {
  // A block may become narrower than its label, since paintEvent() elides it; a card wraps instead
  // and so needs the height that goes with its narrowest width.
  if (m_options.shape == AnswerChoiceShape::block) return {120, sizeHint().height()};
  return {200, heightForWidth(200)};
}

void AnswerChoice::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Look look = _current();
  // The inset of 1 leaves room for the outer half of the 2 wide border, which would otherwise be
  // clipped at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(look.border, m_mark == AnswerMark::none ? 1.2 : 2));
  p.setBrush(look.surface);
  p.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
  if (m_action && (underMouse() || isDown())) {
    p.setPen(Qt::NoPen);
    p.setBrush(BrandPaint::withOpacity(AppColors::color(AppColors::primary), isDown() ? 0.10 : 0.05));
    p.drawRoundedRect(box, kChoiceRadius, kChoiceRadius);
  }
  if (hasFocus()) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(AppColors::primary), 0.6), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(3, 3, -3, -3), kChoiceRadius - 3, kChoiceRadius - 3);
  }

  const QFont font = _labelFont();
  if (m_options.shape == AnswerChoiceShape::block) {
    BrandPaint::drawElided(p, box.adjusted(12, 0, -12, 0), m_label.text(), font, look.ink, Qt::AlignCenter);
    return;
  }

  const qreal pad = _padding();
  qreal x = box.left() + pad;
  if (!m_options.lead.isEmpty()) {
    const qreal lead = _leadSize();
    const QRectF circle(x, box.center().y() - lead / 2, lead, lead);
    p.setPen(Qt::NoPen);
    p.setBrush(look.leadFill);
    p.drawEllipse(circle);
    p.setPen(look.leadInk);
    p.setFont(AppFonts::font(this, AppType::label.sized(16).weighted(700)));
    p.drawText(circle, Qt::AlignCenter, m_options.lead);
    x += lead + pad;
  }
  // The mark's room is kept even while no icon is drawn, so marking an answer never makes its text
  // wrap anew.
  const qreal markSize = _markSize();
  const QRectF markBox(box.right() - pad - markSize, box.center().y() - markSize / 2, markSize, markSize);
  const QRectF textBox(x, box.top(), markBox.left() - pad - x, box.height());
  const QStringList lines = BrandPaint::wrapLines(m_label.text(), font, textBox.width(), kChoiceMaxLines);
  const qreal lineHeight = QFontMetricsF(font).lineSpacing();
  // Centres the lines as one group: two lines of 20 around a centre of 40 start at 20.
  qreal y = textBox.center().y() - lines.size() * lineHeight / 2;
  p.setFont(font);
  p.setPen(look.ink);
  for (const QString& line : lines) {
    p.drawText(QRectF(textBox.left(), y, textBox.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               line);
    y += lineHeight;
  }
  if (m_mark == AnswerMark::right || m_mark == AnswerMark::wrong) {
    // The icon fades in with the colour blend. The opacity is not set back, so anything painted
    // after this would fade too.
    p.setOpacity(m_blend.value());
    const AppIcon icon = m_mark == AnswerMark::right ? AppIcons::checkCircle : AppIcons::cancel;
    icon.paint(p, markBox, markSize, look.border);
  }
}
