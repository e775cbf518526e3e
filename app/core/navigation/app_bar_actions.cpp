/*
 * Builds the app bar's icon and text buttons on a shared base that holds the foreground, action,
 * tooltip and icon size. Whether a button is enabled follows from having an action: clicks run the
 * stored action, and setting an empty one disables the button. The subclasses compute their size
 * hints and paint themselves, drawing the base's wash first and their content over it. Setters ask
 * for a new layout where the size can change and for a repaint where the look does. Texts are kept
 * as BiText and resolved again when the language changes.
 */
#include "core/navigation/app_bar_actions.h"

#include "core/theme/app_tokens.h"
#include "core/theme/app_fonts.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kDefaultButtonWidth = 48;
constexpr qreal kBarButtonHeight = 48;
constexpr qreal kBadgeDiameter = 8;
constexpr qreal kTextIconSize = 16;
constexpr qreal kTextPadX = 10;
constexpr qreal kTextMinWidth = 80;
constexpr qreal kTextMinHeight = 40;
constexpr qreal kTextLabelSize = 12;
constexpr QRgb kBadgeColor = AppColors::danger;
}  // namespace

AppBarButton::AppBarButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the action may replace the button's own action (a refresh that disables its button).
    if (const std::function<void()> action = m_action) action();
  });
  // Texts can change width with the language, hence the new layout besides the repaint. Passing
  // this as context ends the connection with the button.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) {
    _applyTooltip();
    updateGeometry();
    update();
  });
  // No action is set yet, so the button starts disabled, in line with the rule setAction keeps.
  setEnabled(false);
}

void AppBarButton::setForeground(const QColor& color) {
  m_foreground = color;
  update();
}

void AppBarButton::setAction(std::function<void()> action) {
  m_action = std::move(action);
  setEnabled(static_cast<bool>(m_action));
}

void AppBarButton::setTooltipText(BiText tooltip) {
  m_tooltip = std::move(tooltip);
  _applyTooltip();
}

void AppBarButton::_applyTooltip() {
  setToolTip(m_tooltip.text());
  setAccessibleName(m_tooltip.text());
}

void AppBarButton::setIconSize(std::optional<qreal> size) {
  m_iconSize = size;
  updateGeometry();
  update();
}

qreal AppBarButton::iconPixels() const {
  return m_iconSize ? *m_iconSize : UiScale::iconSize(this);
}

// Pressed gives the stronger wash and wins over hover or keyboard focus. A disabled button gets
// none, even under the mouse.
void AppBarButton::paintWash(QPainter& painter, const QRectF& box, qreal radius) const {
  qreal opacity = 0;
  if (isDown()) {
    opacity = 0.2;
  } else if (underMouse() || hasFocus()) {
    opacity = 0.1;
  }
  if (opacity <= 0 || !isEnabled()) return;
  painter.setPen(Qt::NoPen);
  painter.setBrush(BrandPaint::withOpacity(m_foreground, opacity));
  painter.drawRoundedRect(box, radius, radius);
}

void AppBarButton::changeEvent(QEvent* event) {
  // The subclasses paint a disabled button at half opacity, so the change must trigger a repaint.
  if (event->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(event);
}

AppBarIconButton::AppBarIconButton(AppIcon icon, std::function<void()> action, BiText tooltip,
                                   QWidget* parent)
    : AppBarButton(parent), m_icon(icon) {
  setAction(std::move(action));
  setTooltipText(std::move(tooltip));
}

void AppBarIconButton::setIcon(AppIcon icon) {
  m_icon = icon;
  update();
}

void AppBarIconButton::setButtonWidth(std::optional<qreal> width) {
  m_width = width;
  updateGeometry();
}

void AppBarIconButton::setIconGrowth(qreal pixels) {
  m_growth = pixels;
  updateGeometry();
  update();
}

// The dot is drawn within the existing box, so the layout is left alone.
void AppBarIconButton::setBadge(bool shown) {
  m_badge = shown;
  update();
}

QSize AppBarIconButton::sizeHint() const {
  // A set width is used as it is. Otherwise 48 is the floor: an icon of 24 with growth 4 needs 24
  // + 4 + 16 = 44 and gets 48, while one of 36 without growth gets 52.
  const qreal width = m_width ? *m_width : std::max(kDefaultButtonWidth, iconPixels() + m_growth + 16);
  return QSizeF(width, std::max(kBarButtonHeight, iconPixels() + m_growth + 8)).toSize();
}

void AppBarIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  const qreal size = iconPixels() + m_growth;
  // The wash is a circle across the shorter side, so a button wider than it is high keeps a round
  // one in its centre.
  const qreal wash = std::min(box.width(), box.height());
  paintWash(painter, QRectF(box.center() - QPointF(wash / 2, wash / 2), QSizeF(wash, wash)), wash / 2);
  QColor color = foreground();
  if (!isEnabled()) color = BrandPaint::withOpacity(color, 0.5);
  m_icon.paint(painter, box, size, color);
  if (m_badge) {
    // The dot straddles the icon's corner. In a 48 by 48 box with an icon of 24 the corner is at
    // (36, 12), and the dot spans 30 to 38 across and 10 to 18 down.
    const QPointF iconTopRight = box.center() + QPointF(size / 2, -size / 2);
    const QRectF dot(iconTopRight.x() - kBadgeDiameter * 0.75, iconTopRight.y() - kBadgeDiameter * 0.25,
                     kBadgeDiameter, kBadgeDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kBadgeColor));
    painter.drawEllipse(dot);
  }
}

AppBarTextButton::AppBarTextButton(BiText label, std::function<void()> action, std::optional<AppIcon> icon,
                                   QWidget* parent)
    : AppBarButton(parent), m_label(std::move(label)), m_icon(icon) {
  setAction(std::move(action));
  setAccessibleName(m_label.text());
  // The base connected its own handler earlier, and that one sets the accessible name to the
  // tooltip. Qt runs slots in the order of connection, so this one comes second and puts the label
  // back.
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this,
          [this](bool) { setAccessibleName(m_label.text()); });
}

void AppBarTextButton::setLabel(BiText label) {
  m_label = std::move(label);
  setAccessibleName(m_label.text());
  updateGeometry();
  update();
}

// Used for both measuring and painting, so the size hint fits the text that is drawn.
QFont AppBarTextButton::_labelFont() const {
  return AppFonts::font(this, AppTypeRole{kTextLabelSize, 600, AppTypeScaling::textOnly});
}

QSize AppBarTextButton::sizeHint() const {
  const QFontMetricsF metrics(_labelFont());
  // Rounded up so that a fraction of a pixel does not cut the label. An advance of 50.4 gives 70.4
  // with the padding; alone that stays at the minimum of 80, and with an icon it becomes 94.4, so
  // 95.
  qreal width = 2 * kTextPadX + metrics.horizontalAdvance(m_label.text());
  if (m_icon) width += kTextIconSize + 8;
  return QSizeF(std::max(kTextMinWidth, std::ceil(width)),
                std::max(kTextMinHeight, std::ceil(metrics.height() + 12)))
      .toSize();
}

void AppBarTextButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  paintWash(painter, box.adjusted(2, 4, -2, -4), 8);
  QColor color = foreground();
  if (!isEnabled()) color = BrandPaint::withOpacity(color, 0.5);
  const QFont font = _labelFont();
  const QFontMetricsF metrics(font);
  const QString text = m_label.text();
  // Caps the text at the room left in the actual box, which may be narrower than the hint. In a
  // box of 80 with an icon, 80 - 20 - 24 leaves 36.
  const qreal textWidth = std::min(metrics.horizontalAdvance(text),
                                   box.width() - 2 * kTextPadX - (m_icon ? kTextIconSize + 8 : 0));
  const qreal contentWidth = textWidth + (m_icon ? kTextIconSize + 8 : 0);
  // Icon and text are centred as one block. With the capped text of 36 the content is 60 wide and
  // starts at 40 - 30 = 10, exactly the side padding.
  qreal x = box.center().x() - contentWidth / 2;
  if (m_icon) {
    m_icon->paint(painter, QRectF(x, box.center().y() - kTextIconSize / 2, kTextIconSize, kTextIconSize),
                  kTextIconSize, color);
    x += kTextIconSize + 8;
  }
  // The extra pixel gives a label that just fits some slack against being elided through rounding.
  BrandPaint::drawElided(painter, QRectF(x, box.top(), textWidth + 1, box.height()), text, font, color);
}

// Created without a parent, so whoever receives the button must place it under a widget or delete
// it.
AppBarTextButton* AppBarActions::text(BiText label, std::function<void()> action,
                                      std::optional<AppIcon> icon) {
  return new AppBarTextButton(std::move(label), std::move(action), icon);
}

// Also without a parent. Icon size and width stay unset, so the display mode's size and the
// default width rule apply until the bar sets others.
AppBarIconButton* AppBarActions::icon(AppIcon icon, std::function<void()> action, BiText tooltip) {
  return new AppBarIconButton(icon, std::move(action), std::move(tooltip));
}
