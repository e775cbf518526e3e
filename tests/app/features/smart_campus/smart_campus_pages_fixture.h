/*
 * Opens smart-campus pages by location and reads back what they show. A test signs in with a role
 * first, then calls open or openAs, which build a new router and window over the shared container.
 * The remaining helpers read the current page or window, so they need an open page. Opening
 * another page drops the previous router and window but keeps the signed-in user and the stored
 * documents.
 */
#pragma once

// The smart-campus screens in a router of their own over "/", as the route table builds them, with a
// user of school "s1" signed in through the session.
#include "smart_campus_fixture.h"

#include "core/auth/session/auth_session_notifier.h"
#include "features/smart_campus/presentation/pages/ai_security_assistant_page.h"
#include "features/smart_campus/presentation/pages/device_health_page.h"
#include "features/smart_campus/presentation/pages/energy_management_page.h"
#include "features/smart_campus/presentation/pages/iot_integration_page.h"
#include "features/smart_campus/presentation/pages/smart_campus_page.h"
#include "features/smart_campus/smart_campus_screens.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"

#include "support/open_dialogs.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"

#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace smart_campus_test {

class SmartCampusPagesTest : public SmartCampusTest {
 protected:
  // Dialogs, window and router go first and pending events are drained, so that no widget is left
  // using the container when the base takes it down.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    SmartCampusTest::TearDown();
  }
  // The account name is made from the role, so each role gets an account of its own in school
  // "s1".
  void signIn(const QString& role) { signInAccount(role + "@s1.in", role, "s1"); }
  // Returns the router's current page after the push, whatever its type; openAs narrows it.
  // Pointers from an earlier open are dangling after this call.
  QWidget* open(const QString& location, QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(smartCampusScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
    return router->currentPage();
  }
  QStringList tiles() {
    QStringList out;
    for (QWidget* w : router->currentPage()->findChildren<QWidget*>()) {
      // Visibility is asked relative to the page, so a tile hidden by the page is left out
      // whatever the state of the window.
      if (w->objectName().startsWith("tile:") && w->isVisibleTo(router->currentPage())) out << w->objectName();
    }
    // Sorted, so that tests compare which tiles there are and not their order in the layout.
    out.sort();
    return out;
  }
  // A missing label reads as empty text, so a comparison fails with a message instead of crashing.
  QString textOf(QWidget* page, const QString& name) {
    auto* label = page->findChild<QLabel*>(name);
    return label ? label->text() : QString();
  }

  QString snack() const { return visibleSnackText(window.get()); }
  template <class Page>
  Page* openAs(const QString& location, QSize size = {1280, 720}) {
    return qobject_cast<Page*>(open(location, size));
  }

  // Declared before window, so if both are still set at destruction the window goes first.
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace smart_campus_test
