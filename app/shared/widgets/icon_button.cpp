/*
 * Draws a button in one of two forms chosen by its options: an icon in a box, or, with labelShown,
 * an icon and its label on a tinted box. The setters store what they are given and ask for a
 * repaint, and painting works out the colours afresh from the options and the selected, enabled,
 * pointer, press and focus states. A new label and a change of language both pass through
 * _retranslate, which keeps the tooltip, the accessible name and the layout's idea of the size in
 * step.
 */
#include "shared/widgets/icon_button.h"

#include "core/theme/app_fonts.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// The labelled box: its tint, a stronger one under the pointer, and its ring.
constexpr qreal kTint = 0.10;
constexpr qreal kTintHover = 0.18;
constexpr qreal kRing = 0.35;
constexpr qreal kLabelIcon = 18;
constexpr qreal kLabelGap = 6;
// Width asked for beyond the text: the icon (18) and the gap (6) take 24 of it, which leaves 12 on
// each side.
constexpr int kLabelRoom = 48;
constexpr int kLabelMinHeight = 40;
constexpr qreal kWashHover = 0.08;
constexpr qreal kWashDown = 0.16;
constexpr qreal kGreyed = 0.4;
constexpr qreal kFillDisabled = 0.45;
// A percentage for QColor::lighter: 110 is a tenth brighter.
constexpr int kLighten = 110;

QFont labelFont(const QWidget* widget) {
  return AppFonts::font(widget, AppType::label.weighted(700));
}
}  // namespace

IconButton::IconButton(AppIcon icon, BiText label, std::function<void()> action, Options options,
                       QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_label(std::move(label)), m_options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  _applyOptions();
  setAction(std::move(action));
  _retranslate();
  // Looks up m_action at each click, so setAction can swap it without a new connection.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this] { _retranslate(); });
}

void IconButton::_applyOptions() {
  setFocusPolicy(m_options.focus);
  if (!m_options.name.isEmpty()) setObjectName(m_options.name);
  // Checked first, so labelShown wins over fixedSize and a labelled button stretches in width.
  if (m_options.labelShown) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else if (m_options.fixedSize) {
    setFixedSize(sizeHint());
  }
  updateGeometry();
  update();
}

void IconButton::_retranslate() {
  setToolTip(m_label.text());
  setAccessibleName(m_label.text());
  updateGeometry();
  update();
}

void IconButton::setIcon(AppIcon icon) {
  if (icon == m_icon) return;
  m_icon = icon;
  update();
}

void IconButton::setLabel(BiText label) {
  m_label = std::move(label);
  _retranslate();
}

void IconButton::setLook(AppIcon icon, BiText label, QRgb color) {
  m_icon = icon;
  m_options.color = color;
  // Comes last because its _retranslate asks for the repaint that shows the new icon and colour
  // too. While the button is selected, selectedColor is still the one painted.
  setLabel(std::move(label));
}

void IconButton::setAction(std::function<void()> action) {
  m_action = std::move(action);
  // The enabled state is touched only under this option; otherwise a caller's own setEnabled
  // stands.
  if (m_options.disableWithoutAction) setEnabled(static_cast<bool>(m_action));
  update();
}

void IconButton::setOptions(const Options& options) {
  m_options = options;
  _applyOptions();
  if (m_options.disableWithoutAction) setEnabled(static_cast<bool>(m_action));
}

void IconButton::setSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  update();
}

QRgb IconButton::iconColor() const {
  return m_selected ? m_options.selectedColor : m_options.color;
}

QSize IconButton::sizeHint() const {
  if (m_options.labelShown) {
    const QFontMetricsF metrics(labelFont(this));
    // Rounded up so the text is not cut by a fraction: a label 61.3 wide asks for 62 + 48 = 110.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_label.text()))) + kLabelRoom,
            std::max(kLabelMinHeight, static_cast<int>(std::ceil(metrics.height())) + 16)};
  }
  const int side = qRound(m_options.boxSize);
  return {side, side};
}

QSize IconButton::minimumSizeHint() const {
  // A labelled button may be squeezed below its text's width, since painting elides the label; its
  // height is kept.
  return m_options.labelShown ? QSize(0, sizeHint().height()) : sizeHint();
}

bool IconButton::event(QEvent* event) {
  // The tooltip in the language shown now, also while the button is disabled.
  if (event->type() == QEvent::ToolTip) {
    if (m_label.isEmpty()) return QAbstractButton::event(event);
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_label.text(), this);
    return true;
  }
  return QAbstractButton::event(event);
}

void IconButton::_paintLabelled(QPainter& p) {
  const QColor ink = AppColors::color(m_options.color);
  p.setPen(QPen(BrandPaint::withOpacity(ink, kRing), 1));
  p.setBrush(BrandPaint::withOpacity(ink, underMouse() ? kTintHover : kTint));
  // Half a pixel in on each side, so the ring's pen, 1 wide and centred on its path, stays within
  // the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::s, AppRadius::s);
  const QFont font = labelFont(this);
  const QString text = m_label.text();
  // The text gets at most what kLabelRoom leaves. In a button 100 wide a label of 70 is held to
  // 52, and `left` is (100 - 18 - 6 - 52) / 2 = 12; a shorter label moves the pair inwards, still
  // centred.
  const qreal textWidth = std::min(QFontMetricsF(font).horizontalAdvance(text) + 1, width() - qreal(kLabelRoom));
  const qreal left = (width() - kLabelIcon - kLabelGap - textWidth) / 2;
  m_icon.paint(p, QRectF(left, 0, kLabelIcon, height()), kLabelIcon, ink);
  BrandPaint::drawElided(p, QRectF(left + kLabelIcon + kLabelGap, 0, textWidth, height()), text, font, ink);
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_options.labelShown) {
    _paintLabelled(p);
    return;
  }
  // The largest centred square within the inset: a 40 by 48 widget with an inset of 4 gives a side
  // of 32, at (4, 8).
  const qreal side = std::min(width(), height()) - 2 * m_options.inset;
  const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
  const QColor ink = AppColors::color(iconColor());
  QColor back = AppColors::color(0);
  // The first match wins: a selected button shows its wash whatever the pointer does, and a filled
  // one never takes the hover washes below.
  if (m_selected) {
    back = AppColors::color(m_options.selectedWash);
  } else if (qAlpha(m_options.fill) > 0) {
    back = AppColors::color(m_options.fill);
    if (!isEnabled()) {
      back = BrandPaint::withOpacity(back, kFillDisabled);
    } else if (m_options.hover == IconButtonHover::lighten && underMouse()) {
      back = back.lighter(kLighten);
    }
  } else if (m_options.hover == IconButtonHover::wash && isEnabled() && (isDown() || underMouse())) {
    back = BrandPaint::withOpacity(ink, isDown() ? kWashDown : kWashHover);
  } else if (m_options.hover == IconButtonHover::onDark && underMouse()) {
    back = AppColors::color(AppColors::onDarkHover);
  }
  const bool ring = qAlpha(m_options.outline) > 0;
  const auto drawBox = [&](const QRectF& shape) {
    if (m_options.radius < 0) {
      p.drawEllipse(shape);
    } else {
      p.drawRoundedRect(shape, m_options.radius, m_options.radius);
    }
  };
  if (back.alpha() > 0 || ring) {
    // A pen is centred on its path, so the shape shrinks by half the ring's width: a ring of 2
    // moves in by 1 and its outer edge meets the box.
    const qreal edge = ring ? m_options.outlineWidth / 2 : 0;
    p.setPen(ring ? QPen(AppColors::color(m_options.outline), m_options.outlineWidth) : QPen(Qt::NoPen));
    p.setBrush(back);
    drawBox(box.adjusted(edge, edge, -edge, -edge));
  }
  if (qAlpha(m_options.focusRing) > 0 && hasFocus()) {
    p.setPen(QPen(AppColors::color(m_options.focusRing), 2));
    // No brush, as this is drawn over the box and would cover its fill.
    p.setBrush(Qt::NoBrush);
    drawBox(box.adjusted(-0.5, -0.5, 0.5, 0.5));
  }
  QColor shown = ink;
  // Needs both: a button disabled without this option keeps its icon's colour.
  if (!isEnabled() && m_options.disableWithoutAction) {
    shown = BrandPaint::withOpacity(AppColors::color(AppColors::secondaryText), kGreyed);
  }
  m_icon.paint(p, box, m_options.iconSize, shown);
}
