/*
 * Puts the permission management page on screen, either built directly in a window or reached
 * through the app's router, and finds its tabs, dialogs and grant cards for a test. Accounts are
 * seeded first; then showPermissions or startPermissionsRouter fills the same `window` member, so
 * a test uses one of the two at a time. The static lookups start from a page or tab they are given
 * and answer with null, false or empty text when nothing matches. Grant ids sent for notification
 * gather in `notified` from SetUp on.
 */
#pragma once

// The permission management screen on a signed-in device, alone in a window or on its routes.
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/admin/presentation/custom_role_tab.h"
#include "features/admin/presentation/granular_matrix_tab.h"
#include "features/admin/presentation/permission_management_page.h"
#include "features/admin/presentation/permission_templates_tab.h"
#include "features/admin/presentation/temp_access_tab.h"

#include "hierarchy_fixture.h"

#include "shared/widgets/select_box.h"

#include <QComboBox>
#include <QLabel>

#include <chrono>

namespace admin_test {

class PermissionsFixture : public HierarchyFixture {
 protected:
  void SetUp() override {
    HierarchyFixture::SetUp();
    // Records the notifications the grants ask for.
    cloudApp->functions().registerHandler(
        "sendTempAccessNotification", [this](const cloud::CallContext&, const cloud::Value& data) {
          // The id is recorded before any coroutine starts: the handler is a plain lambda that
          // reads `data` at once and then returns the task of a second lambda that captures
          // nothing.
          notified << data.toMap().value("grantId").toString();
          return QCoro::Task<cloud::Map>([]() -> QCoro::Task<cloud::Map> { co_return cloud::Map{}; }());
        });
  }
  // A teacher of `school` whose account was made `daysAgo` days before the clock's now.
  QString addTeacher(const QString& name, int daysAgo, const QString& school = "school_001") {
    const QString uid = addPerson(name, UserRole::teacher, "approved", school);
    // Days are plain 24-hour spans, so `daysAgo` 3 means exactly 72 hours back.
    const auto made = kit::LocalDateTime::now() - std::chrono::hours(24) * daysAgo;
    await(cloudApp->serverFirestore()
              .doc("users/" + uid)
              .update({{"createdAt", cloud::Timestamp::fromMicros(made.toUtcMicros())}}));
    return uid;
  }
  PermissionManagementPage* showPermissions(PermissionManagementPage::Options options = {}, int width = 1280,
                                            int height = 800) {
    auto* page = new PermissionManagementPage(*container, options);
    window = showInWindow(page, width, height);
    drainEvents();
    return page;
  }
  void startPermissionsRouter(int width = 1280, int height = 800) {
    std::vector<kit::Route> routes;
    // Taken by reference so that the kept routes can be moved out; shell routes stay because the
    // screen's own route may be shown inside one.
    for (kit::Route& r : buildAppRoutes(*container)) {
      if (r.isShell() || r.path == "/permission_management") routes.push_back(std::move(r));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
  }
  // The console and the plain variant can both be in the tree, so the option and the visibility
  // within the window decide together.
  PermissionManagementPage* routedPermissions(bool inConsole) const {
    for (auto* p : router->view()->findChildren<PermissionManagementPage*>()) {
      if (p->options().inConsole == inConsole && p->isVisibleTo(window.get())) return p;
    }
    return nullptr;
  }
  using HierarchyFixture::showTab;
  static void showTab(PermissionManagementPage* page, int index) {
    page->tabBar()->setCurrentIndex(index);
    drainEvents();
  }
  void chooseSchool(const QString& id) {
    await(
        read(selectedSchoolProvider).select(School::fromFirestore(id, {{"name", "Saraswati Vidya Mandir"}})));
    drainEvents();
  }
  // Searches from the window, as a dialog need not be a child of the page, and skips dialogs that
  // exist but are hidden.
  static AppDialog* openDialogOver(QWidget* page) {
    for (AppDialog* dialog : page->window()->findChildren<AppDialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  template <class T>
  static T* inDialogOver(QWidget* page, const char* name) {
    AppDialog* dialog = openDialogOver(page);
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // The drop-down of a dialog whose box is named `name`.
  static SelectBox* selectIn(QWidget* page, const char* name) {
    // The name belongs to the inner combo box, so the search climbs its parents to the enclosing
    // SelectBox; a null combo skips the loop.
    auto* combo = inDialogOver<QComboBox>(page, name);
    for (QWidget* w = combo; w; w = w->parentWidget()) {
      if (auto* box = dynamic_cast<SelectBox*>(w)) return box;
    }
    return nullptr;
  }
  // The chip and the buttons of a grant's card.
  static QString chipOf(TempAccessTab* tab, const QString& id) {
    // A missing card and a missing chip both give an empty string, so an empty result does not
    // prove that the card exists.
    QWidget* card = tab->cardOf(id);
    auto* chip = card ? card->findChild<QLabel*>("grantStatus") : nullptr;
    return chip ? chip->text() : QString();
  }
  static bool hasButton(TempAccessTab* tab, const QString& id, const char* name) {
    QWidget* card = tab->cardOf(id);
    return card && card->findChild<QWidget*>(QString::fromLatin1(name));
  }
  QString grantsPath() const { return "schools/school_001/temporary_access"; }
  int count(const QString& path) { return int(await(cloudApp->serverFirestore().collection(path).get()).size()); }

  // In order of the calls, with repeats kept, so the size also tells how often the function ran.
  QStringList notified;
};

}  // namespace admin_test
