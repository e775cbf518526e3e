/*
 * Implements a button painted entirely from its options and its current colours, as a row (icon,
 * label, mark) or stacked with the icon above the label. sizeHint() and the two paint paths add up
 * the same paddings, slots and gaps, so a change to one must be made in the other. Changes to the
 * label, options or selection go through setters that ask for both a new layout and a repaint.
 * Focus events record how focus arrived, which decides whether the ring shows.
 */
#include "shared/widgets/choice_chip.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Between a stacked chip's icon and its label.
constexpr qreal kStackGap = 4;

QRgb tint(QRgb ink, qreal opacity) {
  return BrandPaint::withOpacity(AppColors::color(ink), opacity).rgba();
}
}  // namespace

ChoiceChipColors ChoiceChipColors::tinted(QRgb ink, qreal fill, qreal hover, qreal ring, int weight) {
  return {.fill = tint(ink, fill),
          .text = ink,
          .border = ring > 0 ? tint(ink, ring) : 0,
          .hoverFill = tint(ink, hover),
          .icon = 0,
          .weight = weight};
}

ChoiceChip::ChoiceChip(BiText label, Options options, QWidget* parent)
    : QAbstractButton(parent), m_label(std::move(label)), m_options(std::move(options)) {
  _applyOptions();
  _retranslate();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
}

void ChoiceChip::_applyOptions() {
  setAttribute(Qt::WA_Hover, !m_options.passive);
  // A passive chip drops hover, focus and the hand cursor. Each is set in both directions, because
  // setOptions() can switch a living chip either way.
  setFocusPolicy(m_options.passive ? Qt::NoFocus : m_options.focus);
  if (m_options.passive) {
    unsetCursor();
  } else {
    setCursor(Qt::PointingHandCursor);
  }
  if (m_options.stacked) {
    // Ignored lets stacked chips share a row without regard to label length; stacked takes
    // precedence over expanding.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  } else if (m_options.expanding) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
}

void ChoiceChip::_retranslate() {
  // With an empty label the button's present text is kept, and it still becomes the accessible
  // name.
  if (!m_label.isEmpty()) setText(m_label.text());
  setAccessibleName(text());
  updateGeometry();
  update();
}

void ChoiceChip::setLabel(BiText label) {
  m_label = std::move(label);
  _retranslate();
}

void ChoiceChip::setOptions(Options options) {
  m_options = std::move(options);
  _applyOptions();
  updateGeometry();
  update();
}

void ChoiceChip::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  // The selected mark takes up width, so the layout has to be asked again as well.
  updateGeometry();
  update();
}

QFont ChoiceChip::_font() const {
  return AppFonts::font(this, m_options.font.weighted(colors().weight));
}

qreal ChoiceChip::_markRoom() const {
  // Room for the gap and the mark, and only while selected: a gap of 6 and a mark of 16 add 22 px.
  return m_selected && m_options.selectedMark ? m_options.iconGap + m_options.markSize : 0;
}

QSize ChoiceChip::sizeHint() const {
  const QFontMetricsF metrics(_font());
  const qreal textWidth = metrics.horizontalAdvance(text());
  if (m_options.stacked) {
    const int width = m_options.paddingLeft + static_cast<int>(std::ceil(textWidth + _markRoom())) +
                      m_options.paddingRight;
    // The icon slot counts here even without an icon, as in _paintStacked(). A slot of 24, the gap
    // of 4 and a text height of 17.2 round up to 46; a textRoom of 6 makes it 58.
    const int height = static_cast<int>(std::ceil(m_options.iconSlot + kStackGap + metrics.height())) +
                       2 * m_options.textRoom;
    return {std::max(width, m_options.minimumWidth), std::max(m_options.height, height)};
  }
  // In a row, a missing icon takes neither slot nor gap.
  const int icon = m_options.icon ? m_options.iconSlot + m_options.iconGap : 0;
  const int width = m_options.paddingLeft + icon + static_cast<int>(std::ceil(textWidth + _markRoom())) +
                    m_options.paddingRight;
  const int height = std::max(m_options.height, static_cast<int>(std::ceil(metrics.height())) + 2 * m_options.textRoom);
  return {std::max(width, m_options.minimumWidth), height};
}

QSize ChoiceChip::minimumSizeHint() const {
  // Expanding and stacked chips may shrink to minimumWidth and have their label cut; the others
  // hold their full hint.
  return m_options.expanding || m_options.stacked ? QSize(m_options.minimumWidth, sizeHint().height()) : sizeHint();
}

void ChoiceChip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) updateGeometry();
  // The base call must stay: QAbstractButton releases a held button there when it becomes
  // disabled.
  QAbstractButton::changeEvent(event);
}

void ChoiceChip::_paintStacked(QPainter& p, const ChoiceChipColors& look) {
  const QFont font = _font();
  const QFontMetricsF metrics(font);
  const QColor ink = AppColors::color(look.text);
  const QColor iconInk = AppColors::color(look.icon != 0 ? look.icon : look.text);
  const qreal top = (height() - m_options.iconSlot - kStackGap - metrics.height()) / 2;
  if (m_options.icon) m_options.icon->paint(p, QRectF(0, top, width(), m_options.iconSlot), m_options.iconSize, iconInk);
  const qreal mark = _markRoom();
  const qreal room = width() - m_options.paddingLeft - m_options.paddingRight - mark;
  // The text gets its own width plus a pixel against rounding, but no more than the room and never
  // less than 0.
  const qreal textWidth = std::min(metrics.horizontalAdvance(text()) + 1, std::max<qreal>(room, 0));
  // Centres text and mark as one group: at width 100, with a text of 51 and a mark room of 20, it
  // starts at 14.5 and ends at 85.5.
  const qreal left = (width() - textWidth - mark) / 2;
  const QRectF line(left, top + m_options.iconSlot + kStackGap, textWidth, metrics.height());
  BrandPaint::drawElided(p, line, text(), font, ink);
  if (mark > 0) {
    m_options.selectedMark->paint(p, QRectF(line.right() + m_options.iconGap, line.top(), m_options.markSize, line.height()),
                                  m_options.markSize, iconInk);
  }
}

bool ChoiceChip::showsFocusRing() const {
  return m_options.focusRing && hasFocus() && m_keyboardFocus;
}

void ChoiceChip::focusInEvent(QFocusEvent* event) {
  const Qt::FocusReason reason = event->reason();
  // Only focus by Tab, Backtab or a shortcut counts as keyboard focus. A click, a plain setFocus()
  // or a return to the window clears the flag, so no ring shows then.
  m_keyboardFocus =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  QAbstractButton::focusInEvent(event);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ChoiceChipColors& look = colors();
  // The pen straddles its path, so the box is inset by half the border width to keep the stroke
  // inside the widget.
  const qreal edge = look.borderWidth / 2;
  const QRectF box = QRectF(rect()).adjusted(edge, edge, -edge, -edge);
  // A negative radius asks for a pill: a 36 px chip with a 2 px border has a 34 px box and a
  // radius of 17.
  const qreal radius = m_options.radius < 0 ? box.height() / 2 : m_options.radius;
  // underMouse() is also true for a passive chip, so it has to be excluded here.
  const bool hovered = !m_options.passive && underMouse();
  const QRgb fill = hovered && look.hoverFill != 0 ? look.hoverFill : look.fill;
  p.setPen(look.border != 0 ? QPen(AppColors::color(look.border), look.borderWidth) : QPen(Qt::NoPen));
  p.setBrush(AppColors::color(fill));
  p.drawRoundedRect(box, radius, radius);
  if (showsFocusRing()) {
    p.setPen(QPen(BrandPaint::withOpacity(AppColors::color(m_options.focusRingColor), 0.9), 2));
    p.setBrush(Qt::NoBrush);
    // The ring lies 2 px further in, and its radius shrinks by as much but stops at 0 for square
    // chips.
    p.drawRoundedRect(box.adjusted(2, 2, -2, -2), std::max<qreal>(radius - 2, 0), std::max<qreal>(radius - 2, 0));
  }
  if (m_options.stacked) {
    _paintStacked(p, look);
    return;
  }
  QRectF area = QRectF(rect()).adjusted(m_options.paddingLeft, 0, -m_options.paddingRight, 0);
  const QColor iconInk = AppColors::color(look.icon != 0 ? look.icon : look.text);
  if (m_options.icon) {
    m_options.icon->paint(p, QRectF(area.left(), 0, m_options.iconSlot, height()), m_options.iconSize, iconInk);
    area.setLeft(area.left() + m_options.iconSlot + m_options.iconGap);
  }
  const qreal mark = _markRoom();
  const QFont font = _font();
  if (mark > 0) {
    // The text area shrinks to the text so that the mark follows right behind it. In 120 px with a
    // mark room of 22, a 60 px text gets 61, while a 200 px text is held to 98 and the mark still
    // fits.
    const qreal textWidth = std::min(QFontMetricsF(font).horizontalAdvance(text()) + 1, area.width() - mark);
    area.setWidth(std::max<qreal>(textWidth, 0));
    m_options.selectedMark->paint(p, QRectF(area.right() + m_options.iconGap, 0, m_options.markSize, height()),
                                  m_options.markSize, iconInk);
  }
  BrandPaint::drawElided(p, area, text(), font, AppColors::color(look.text),
                         m_options.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}
