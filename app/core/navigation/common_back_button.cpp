/*
 * Paints the back button and turns a click into navigation: a pop while the router can pop, else a
 * jump to the fallback location. The accessible name and tooltip follow the language, and the size
 * follows the display mode each time it is asked for.
 */
#include "core/navigation/common_back_button.h"

#include "core/l10n/app_locale.h"
#include "core/routing/screen_access.h"
#include "core/theme/app_icon.h"
#include "core/ui/ui_scale.h"
#include "kit/router.h"

#include <QPainter>


namespace {
constexpr int kBackButtonSide = 44;
constexpr int kSmartBoardSide = 52;
constexpr qreal kBackButtonRadius = 12;
}  // namespace

CommonBackButton::CommonBackButton(QColor foreground, QWidget* parent)
    : QAbstractButton(parent), m_foreground(foreground) {
  setObjectName(QStringLiteral("backButton"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Repaints on enter and leave, which the hover shade in paintEvent() relies on.
  setAttribute(Qt::WA_Hover);
  const auto applyLabel = [this] {
    setAccessibleName(::tr("Back", "वापस"));
    setToolTip(::tr("Back", "वापस"));
  };
  applyLabel();
  connect(&AppLocale::hindiListenable(), &AppLocale::changed, this, applyLabel);
  connect(this, &QAbstractButton::clicked, this, &CommonBackButton::_goBack);
}

// A location the table does not know is not a home route.
bool CommonBackButton::isHomeRoute(const QString& location) {
  const ScreenAccess* access = ScreenAccessTable::find(location);
  return access && (access->homeRoute || !access->homeOf.isEmpty());
}

int CommonBackButton::side() const {
  return UiScale::isSmartBoard(this) ? kSmartBoardSide : kBackButtonSide;
}

QSize CommonBackButton::sizeHint() const {
  return {side(), side()};
}

void CommonBackButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = side();
  // Centres the square when the layout gives more room: 44 in a 48 px width leaves 2 px on each
  // side.
  const QRectF box(QPointF((width() - s) / 2.0, (height() - s) / 2.0), QSizeF(s, s));
  QColor fill(0, 0, 0, isDown() ? 90 : (underMouse() ? 76 : 64));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(box, kBackButtonRadius, kBackButtonRadius);
  AppIcons::arrowBack.paint(painter, box, UiScale::iconSize(this), m_foreground);
}

void CommonBackButton::_goBack() {
  kit::AppRouter* router = kit::AppRouter::of(this);
  // With no router around the button, a click does nothing.
  if (!router) return;
  if (router->canPop()) {
    router->pop();
  } else {
    router->go(QString::fromLatin1(kFallbackLocation));
  }
}
