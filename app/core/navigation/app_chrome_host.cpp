/*
 * Puts a routed page edge to edge inside a widget that answers back requests by the router's
 * current location, whatever page it holds. interceptsBack decides; handleBackRequest asks it
 * first, then pops or goes home; a press of the mouse's back button enters through requestBack. No
 * location is stored, so a request is judged by where the router stands at that moment.
 */
#include "core/navigation/app_chrome_host.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/back_request.h"
#include "core/navigation/common_back_button.h"
#include "core/navigation/signed_in_home.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <QMouseEvent>
#include <QVBoxLayout>

AppChromeHost::AppChromeHost(kit::ProviderContainer& container, QWidget* page, QWidget* parent)
    : QWidget(parent), m_container(container), m_page(page) {
  setObjectName(QStringLiteral("appChromeHost"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (page) layout->addWidget(page);
}

bool AppChromeHost::interceptsBack() const {
  const std::optional<QString> location = resolveAppRouteLocation(this);
  if (!location || !AppPageScaffold::shouldUseChrome(*location)) return false;
  return !CommonBackButton::isHomeRoute(*location);
}

bool AppChromeHost::handleBackRequest() {
  if (!interceptsBack()) return false;
  // Not null here: interceptsBack() returns false when no router gives a location.
  kit::AppRouter* router = kit::AppRouter::of(this);
  if (router->canPop()) {
    router->pop();
    return true;
  }
  goToSignedInHome(this, m_container);
  return true;
}

void AppChromeHost::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    requestBack(this);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}
