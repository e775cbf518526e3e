/*
 * Offers logout in two shapes, a wide button painted here and an app-bar icon button made by
 * icon(). A click on either starts LogoutAction::confirmAndLogout as a detached task and hands it
 * the clicked button. In the wide form sizeHint() and paintEvent() use the same font, icon size
 * and gaps, so a change to one must be made in the other. Both shapes capture the container by
 * reference, so it must outlive them.
 */
#include "core/navigation/common_logout_button.h"

#include "core/theme/app_tokens.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/logout_action.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "kit/async.h"
#include "shared/widgets/brand_paint.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr QRgb kWideForeground = AppColors::dangerOnDark;
constexpr QRgb kWideBorder = AppColors::dangerSoft;
constexpr QRgb kWideFill = AppColors::dangerDark;
constexpr qreal kWideFillOpacity = 0.35;
// On a light surface: the same red as ink, its tint kept faint so the ink keeps its contrast.
constexpr QRgb kLightForeground = AppColors::dangerDark;
constexpr qreal kLightFillOpacity = 0.08;
constexpr qreal kLightFillHover = 0.14;
constexpr qreal kLightFillDown = 0.22;
constexpr qreal kWideRadius = 12;
constexpr qreal kWideIconSize = 20;
constexpr qreal kWideMinWidth = 120;
constexpr qreal kWideLabelSize = 15;
constexpr int kWideMinHeight = 48;
constexpr int kWideMaxHeight = 60;
}  // namespace

CommonLogoutButton::CommonLogoutButton(kit::ProviderContainer& container, QWidget* parent)
    : QAbstractButton(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("logoutButton"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  _applyTexts();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _applyTexts(); });
  connect(this, &QAbstractButton::clicked, this, [this, &container] {
    kit::detached(LogoutAction::confirmAndLogout(container, this), QStringLiteral("CommonLogoutButton"));
  });
}

AppBarIconButton* CommonLogoutButton::icon(kit::ProviderContainer& container, std::optional<QColor> foreground,
                                           QWidget* parent) {
  auto* button = new AppBarIconButton(AppIcons::logout, nullptr, BiText("Logout", "लॉगआउट"), parent);
  button->setObjectName(QStringLiteral("logoutButton"));
  button->setForeground(foreground.value_or(AppColors::color(AppColors::onDark)));
  // Set after construction because the action needs the pointer to the button it belongs to.
  button->setAction([button, &container] {
    kit::detached(LogoutAction::confirmAndLogout(container, button), QStringLiteral("CommonLogoutButton"));
  });
  return button;
}

void CommonLogoutButton::setSurface(Surface surface) {
  if (surface == m_surface) return;
  m_surface = surface;
  // A repaint is enough: the surface changes only colours, never the size.
  update();
}

QColor CommonLogoutButton::wideForeground() const {
  return QColor::fromRgba(m_surface == Surface::light ? kLightForeground : kWideForeground);
}

QString CommonLogoutButton::wideLabel() {
  return QStringLiteral("Logout");
}

// Only the accessible name is translated; the painted text comes from wideLabel(), so a language
// change needs no new size.
void CommonLogoutButton::_applyTexts() {
  setAccessibleName(::tr("Logout", "लॉगआउट"));
}

// Holds the scaled height between 48 and 60: a scale asking for 40 gives 48, one asking for 70
// gives 60.
int CommonLogoutButton::_wideHeight() const {
  return std::clamp(static_cast<int>(UiScale::buttonHeight(this)), kWideMinHeight, kWideMaxHeight);
}

QSize CommonLogoutButton::sizeHint() const {
  const QFontMetricsF metrics(
      AppFonts::font(this, AppTypeRole{kWideLabelSize, 700, AppTypeScaling::textOnly}));
  // Padding of 16 on each side, the icon, a gap of 8 and the label. A 52 px label gives 112 and is
  // raised to the minimum of 120; a 70 px label gives 130. Rounding up keeps a fractional width
  // from cutting the label.
  const qreal width = 2 * 16 + kWideIconSize + 8 + metrics.horizontalAdvance(wideLabel());
  return QSize(static_cast<int>(std::ceil(std::max(kWideMinWidth, width))), _wideHeight());
}

void CommonLogoutButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool light = m_surface == Surface::light;
  qreal opacity = light ? kLightFillOpacity : kWideFillOpacity;
  // Pressed is tested before hover, since the pointer is normally over the button in both cases.
  // On the dark surface the tint goes from 0.35 to 0.45 on hover and 0.55 when pressed.
  if (isDown()) {
    opacity = light ? kLightFillDown : 0.55;
  } else if (underMouse()) {
    opacity = light ? kLightFillHover : 0.45;
  }
  painter.setPen(QPen(QColor::fromRgba(kWideBorder), 1));
  painter.setBrush(BrandPaint::withOpacity(QColor::fromRgba(kWideFill), opacity));
  painter.drawRoundedRect(box, kWideRadius, kWideRadius);
  const QColor fg = wideForeground();
  const QFont font = AppFonts::font(this, AppTypeRole{kWideLabelSize, 700, AppTypeScaling::textOnly});
  const qreal textWidth = QFontMetricsF(font).horizontalAdvance(wideLabel());
  const qreal content = kWideIconSize + 8 + textWidth;
  // Icon and label are centred as one group: with a 52 px label the content is 80 wide, so around
  // a centre of 100 the icon starts at 60 and the label at 88.
  const qreal x = box.center().x() - content / 2;
  AppIcons::logout.paint(painter,
                         QRectF(x, box.center().y() - kWideIconSize / 2, kWideIconSize, kWideIconSize),
                         kWideIconSize, fg);
  // The 2 extra pixels leave slack for rounding, so a label that fits is not elided.
  BrandPaint::drawElided(painter, QRectF(x + kWideIconSize + 8, box.top(), textWidth + 2, box.height()),
                         wideLabel(), font, fg);
}

void CommonLogoutButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(event);
}
