#pragma once

// A device for the school registry's pages: the bundled location list, fake file selection and URL
// launching plugins, and the wizard's route with a plain page for "/schools" in a router shown in a
// window, in English unless a test switches.
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/url_launcher.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "features/schools/presentation/add_school_page.h"
#include "features/schools/presentation/edit_school_page.h"
#include "features/schools/presentation/school_detail_page.h"
#include "features/schools/presentation/school_management_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/url_launch_recorder.h"
#include "support/window_util.h"

#include "cloud/firestore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace schools_test {

using namespace lumora::test;

class SchoolsFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    auto picker = std::make_unique<FakeFileSelector>();
    selector = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    auto launcher = std::make_unique<UrlLaunchRecorder>();
    urls = launcher.get();
    registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    await(IndiaLocationRegistry::ensureLoaded());
  }
  void TearDown() override {
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // The wizard at its route, with "/schools" as a plain page, under the route guard.
  AddSchoolPage* openWizard(int width = 1280, int height = 900) {
    std::vector<kit::Route> routes;
    routes.push_back(slidePage("/schools/add", "schoolAdd",
                               [this](const kit::RouterState&) -> QWidget* { return new AddSchoolPage(*container); }));
    for (const char* path : {"/schools", "/login", "/admin", "/principal"}) {
      routes.push_back(slidePage(QString::fromLatin1(path), {}, [](const kit::RouterState& s) -> QWidget* {
        auto* page = new QLabel(s.path);
        page->setObjectName(QStringLiteral("plainPage"));
        return page;
      }));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
    router->go("/schools/add");
    drainEvents();
    return router->view()->findChild<AddSchoolPage*>();
  }
  QString location() const { return router->currentLocation(); }

  // The school pages at their routes as the route table has them, under the route guard, with plain
  // pages for the places the guard sends others to.
  void openSchoolPages(const QString& at, int width = 1280, int height = 900) {
    std::vector<kit::Route> routes;
    routes.push_back(slidePage(
        "/schools", "schoolManagement",
        [this](const kit::RouterState&) -> QWidget* { return new SchoolManagementPage(*container); },
        {slidePage("add", "schoolAdd", [this](const kit::RouterState&) -> QWidget* { return new AddSchoolPage(*container); }),
         slidePage(":id", "schoolDetail",
                   [this](const kit::RouterState& s) -> QWidget* { return SchoolDetailPage::fromRoute(*container, s); },
                   {slidePage("edit", "schoolEdit", [this](const kit::RouterState& s) -> QWidget* {
                     return EditSchoolPage::fromRoute(*container, s);
                   })})}));
    for (const char* path : {"/login", "/admin", "/principal", "/ngo", "/teacher", "/smart_board"}) {
      routes.push_back(slidePage(QString::fromLatin1(path), {}, [](const kit::RouterState& s) -> QWidget* {
        auto* page = new QLabel(s.path);
        page->setObjectName(QStringLiteral("plainPage"));
        return page;
      }));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
    router->go(at);
    drainEvents();
  }
  // The page of type P on top of the router's stack, or null.
  template <class P>
  P* top() const {
    const QList<P*> pages = router->view()->findChildren<P*>();
    for (P* p : pages) {
      if (p->isVisible()) return p;
    }
    return nullptr;
  }

  // A school document as the registry writes it.
  static School sampleSchool(const QString& id, const QString& name,
                             std::optional<QString> ngoId = std::nullopt) {
    School s;
    s.id = id;
    s.schoolCode = "SCH" + id.toUpper();
    s.name = name;
    s.udiseCode = "0912010" + QString::number(qHash(id) % 10000).rightJustified(4, '0');
    s.address = "Station Road";
    s.village = "Rampur";
    s.city = "Rampur";
    s.state = "Uttar Pradesh";
    s.district = "Agra";
    s.tehsil = "Agra";
    s.block = "Agra";
    s.pincode = "282001";
    s.principalName = "Asha Verma";
    s.principalMobile = "9876543210";
    s.principalEmail = "asha." + id + "@school.in";
    s.ngoId = std::move(ngoId);
    return s;
  }
  void putSchool(const School& s) {
    await(cloudApp->serverFirestore().doc("schools/" + s.id).set(s.toFirestore()));
  }
  School storedSchool(const QString& id) {
    const cloud::DocumentSnapshot snap = await(cloudApp->serverFirestore().doc("schools/" + id).get());
    return School::fromFirestore(id, snap.data());
  }

  // Signs in, through the session, an account of `role` in `schoolId` (and NGO `ngoId`).
  QString signInMember(const QString& role, const QString& schoolId,
                       std::optional<QString> ngoId = std::nullopt) {
    const QString email = role.toLower() + "." + schoolId + "@school.in";
    const QString uid = addAccount(email, "secret1", role, schoolId);
    if (ngoId) {
      await(cloudApp->serverFirestore()
                .doc("users/" + uid)
                .set(cloud::Map{{"ngoId", *ngoId}}, cloud::SetOptions::merged()));
    }
    EXPECT_EQ(await(read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }

  // The audit records written, as action and metadata, oldest first.
  QList<std::pair<QString, cloud::Map>> auditTrail() {
    QList<std::pair<QString, cloud::Map>> out;
    const auto snap = await(cloudApp->serverFirestore().collection("audit_logs").get());
    std::vector<cloud::DocumentSnapshot> docs = snap.docs();
    std::sort(docs.begin(), docs.end(),
              [](const auto& a, const auto& b) { return a.createTime()->micros < b.createTime()->micros; });
    for (const auto& d : docs) {
      const cloud::Value meta = d.data().value("metadata");
      out << std::pair{d.data().value("action").toString(), meta.isMap() ? meta.toMap() : cloud::Map{}};
    }
    return out;
  }

  // Fills the wizard `page` with a school of Uttar Pradesh and its principal Asha Verma (asha@school.in),
  // creates it and waits for the dialog that tells the principal's temporary password, which is given
  // back (empty when the school was not made). The dialog is left open.
  QString createSchoolWithPrincipal(AddSchoolPage* page) {
    const QString state = "Uttar Pradesh";
    const QString district = IndiaLocationRegistry::districts(state).value(0);
    EXPECT_TRUE(page->stateDropdown()->choose(state));
    page->_continue();
    EXPECT_TRUE(page->districtDropdown()->choose(district));
    page->_continue();
    EXPECT_TRUE(page->tehsilDropdown()->choose(IndiaLocationRegistry::tehsils(state, district).value(0)));
    page->_continue();
    using Field = AddSchoolPage::Field;
    page->setText(Field::schoolName, "Govt Inter College Rampur");
    page->setText(Field::udiseCode, "09120100123");
    page->setText(Field::village, "Rampur");
    page->setText(Field::address, "Station Road");
    page->setText(Field::principalName, "Asha Verma");
    page->setText(Field::principalMobile, "9876543210");
    page->setText(Field::principalEmail, "asha@school.in");
    click(page->continueButton());
    EXPECT_TRUE(spinUntil([] { return dialog("schoolCreated") != nullptr; }, 15000));
    AppDialog* created = dialog("schoolCreated");
    if (!created) return {};
    return QRegularExpression("Temp Password: (\\S+)")
        .match(dialogText(created, "schoolCreatedMessage"))
        .captured(1);
  }

  // The open dialog named `name` (AppDialog's `name`Dialog), or null.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }
  static QString dialogText(AppDialog* d, const QString& textName) {
    auto* label = d->findChild<QLabel*>(textName);
    return label ? label->text() : QString();
  }
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Accepted);
    }
    drainEvents();
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }

  engine::PluginRegistry registry;
  FakeFileSelector* selector = nullptr;
  UrlLaunchRecorder* urls = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace schools_test
