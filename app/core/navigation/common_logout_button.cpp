#include "core/navigation/common_logout_button.h"

#include "core/theme/app_tokens.h"
#include "core/l10n/app_locale.h"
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
constexpr int kIconFormSide = 48;
}  // namespace

CommonLogoutButton::CommonLogoutButton(bool compact, std::optional<QColor> foreground, QWidget* parent)
    : QAbstractButton(parent), m_compact(compact), m_foreground(foreground.value_or(AppColors::color(AppColors::onDark))) {
  setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  setObjectName(QStringLiteral("logoutButton"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  _applyTexts();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, [this](bool) { _applyTexts(); });
  connect(this, &QAbstractButton::clicked, this, [this] {
    kit::detached(LogoutAction::confirmAndLogout(this), QStringLiteral("CommonLogoutButton"));
  });
}

void CommonLogoutButton::setSurface(Surface surface) {
  if (surface == m_surface) return;
  m_surface = surface;
  update();
}

QColor CommonLogoutButton::wideForeground() const {
  return QColor::fromRgba(m_surface == Surface::light ? kLightForeground : kWideForeground);
}

QString CommonLogoutButton::wideLabel() {
  return QStringLiteral("Logout");
}

void CommonLogoutButton::_applyTexts() {
  setAccessibleName(::tr("Logout", "लॉगआउट"));
  if (m_compact) setToolTip(::tr("Logout", "लॉगआउट"));
}

int CommonLogoutButton::_wideHeight() const {
  return std::clamp(static_cast<int>(UiScale::buttonHeight(this)), kWideMinHeight, kWideMaxHeight);
}

QSize CommonLogoutButton::sizeHint() const {
  if (m_compact) {
    const int side = std::max(kIconFormSide, static_cast<int>(UiScale::iconSize(this)) + 16);
    return {side, side};
  }
  const QFontMetricsF metrics(
      AppFonts::font(this, AppTypeRole{kWideLabelSize, 700, AppTypeScaling::textOnly}));
  const qreal width = 2 * 16 + kWideIconSize + 8 + metrics.horizontalAdvance(wideLabel());
  return QSize(static_cast<int>(std::ceil(std::max(kWideMinWidth, width))), _wideHeight());
}

void CommonLogoutButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (m_compact) {
    const qreal wash = std::min(width(), height());
    if (underMouse() || isDown()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(BrandPaint::withOpacity(m_foreground, isDown() ? 0.2 : 0.1));
      painter.drawEllipse(QRectF(rect()).center(), wash / 2, wash / 2);
    }
    AppIcons::logout.paint(painter, rect(), UiScale::iconSize(this), m_foreground);
    return;
  }
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool light = m_surface == Surface::light;
  qreal opacity = light ? kLightFillOpacity : kWideFillOpacity;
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
  const qreal x = box.center().x() - content / 2;
  AppIcons::logout.paint(painter,
                         QRectF(x, box.center().y() - kWideIconSize / 2, kWideIconSize, kWideIconSize),
                         kWideIconSize, fg);
  BrandPaint::drawElided(painter, QRectF(x + kWideIconSize + 8, box.top(), textWidth + 2, box.height()),
                         wideLabel(), font, fg);
}

void CommonLogoutButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(event);
}
