// The parent's road on the real route table under a real X server: a parent signs in on the sign-in
// page and lands on their home at "/parent", never on "Page not found", and opens the school gallery
// from it; a principal adds a photo there and it shows in the grid with its caption and date.
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/document_reader.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/auth/presentation/login_page.h"
#include "features/gallery/presentation/school_gallery_page.h"
#include "features/parent/presentation/parent_home_page.h"
#include "kit/format.h"
#include "kit/router.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/open_dialogs.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// Tests call openApp() first, then signInOnThePage(). Until openApp() has run the router is null,
// which shown() allows for but location() does not. The fixture needs a platform other than
// "offscreen", and both SetUp and TearDown test for it.
class ParentRoadTest : public AppTestDevice {
 protected:
  void SetUp() override {
    // The skip returns before anything is built, the base class included, so TearDown has to make
    // the same test before it undoes anything.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    auto selector = std::make_unique<FakeFileSelector>();
    // Taken before the move, which leaves selector empty. The fixture keeps only this raw pointer,
    // so a test can choose the picker's answer later.
    picker = selector.get();
    // The selector is in the registry before the base set-up runs, so whatever looks for plugins
    // from then on can find it.
    registry.registrarForPlugin("file_selector").addPlugin(std::move(selector));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    // Both tests give their accounts the school id school_001, so its document has to exist before
    // anyone signs in.
    await(cloudApp->serverFirestore().doc("schools/school_001").set({{"name", "Govt Inter College Rampur"}}));
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped the test, and then there is no base set-up
    // to undo.
    if (QGuiApplication::platformName() == "offscreen") return;
    // Dialogs go first, then the window showing the router's view, then the router. Events are
    // drained while the base set-up still stands.
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // AppPlugins receives the address of the fixture's own registry, so the registry has to
    // outlive every use of this provider.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }
  // Needs the container from SetUp. Accounts, settings and the picker's answer are prepared before
  // this call, and animations are off before the first route is opened.
  void openApp() {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go("/");
    drainEvents(10);
  }
  // Gives the current page if it is a P, else the first P found inside it, else null. Only the
  // current page is searched, so a P elsewhere in the router's view does not count.
  template <class P>
  P* shown() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* self = qobject_cast<P*>(current)) return self;
    return current->findChild<P*>();
  }
  QString location() const { return router->currentLocation(); }
  // Waits for the login page, types into its two fields and waits until it is no longer busy. The
  // password is fixed, so accounts must be created with "secret1". A failed ASSERT leaves only
  // this helper, so callers follow it with a wait of their own.
  void signInOnThePage(const QString& email) {
    ASSERT_TRUE(spinUntil([this] { return shown<LoginPage>() != nullptr; }, 15000))
        << location().toStdString();
    // Signing in can replace the page while the last wait still runs. QPointer turns null when the
    // page is deleted, and the wait takes that as finished.
    QPointer<LoginPage> page = shown<LoginPage>();
    for (const auto& [field, text] :
         {std::pair{"identifierField", email}, std::pair{"passwordField", QString("secret1")}}) {
      auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(field));
      ASSERT_TRUE(edit) << field;
      // keyClicks adds to what the field already holds, so it is emptied first.
      edit->clear();
      QTest::keyClicks(edit, text);
    }
    QTest::mouseClick(page->findChild<ActionButton*>("mainButton"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([page] { return !page || !page->isBusy(); }, 20000));
  }

  engine::PluginRegistry registry;
  // Not owned: the selector itself was moved into the registry.
  FakeFileSelector* picker = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(ParentRoadTest, AParentSignsInAndLandsOnTheirHomeThenOpensTheGallery) {
  const QString uid = await(cloudApp->identityAdmin()->createAccount("sunita@school.in", "secret1"));
  const cloud::Map profile{{"name", "Sunita Devi"},    {"email", "sunita@school.in"},
                           {"role", "parent"},         {"status", "approved"},
                           {"schoolId", "school_001"}, {"linkedStudentIds", textArray({"c1"})}};
  await(cloudApp->serverFirestore().doc("users/" + uid).set(profile));
  // The claims are made from the same map as the user document, and before sign-in, so role and
  // school agree in both places.
  cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  // Stored before openApp(), so the value is already there when the home page is built.
  settings().put("wa_group_prompt_school_001", true);
  openApp();
  signInOnThePage("sunita@school.in");
  ASSERT_TRUE(spinUntil([this] { return shown<ParentHomePage>() != nullptr; }, 15000))
      << location().toStdString();
  EXPECT_EQ(location(), "/parent");
  // Searches the router's whole view rather than the current page, so a "pageNotFound" widget left
  // anywhere in it fails the test.
  EXPECT_EQ(router->view()->findChild<QWidget*>("pageNotFound"), nullptr);
  ParentHomePage* home = shown<ParentHomePage>();
  // The profile links the student id c1, and this test writes no student document for it.
  EXPECT_TRUE(home->data().hasChild);
  ASSERT_TRUE(home->tabs());

  QTest::mouseClick(home->findChild<QWidget*>("parentGallery"), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([this] { return shown<SchoolGalleryPage>() != nullptr; }, 5000))
      << location().toStdString();
  EXPECT_EQ(location(), "/school_gallery");
  // The parent reaches the same gallery page that the principal uses below, but without the right
  // to manage it.
  EXPECT_FALSE(shown<SchoolGalleryPage>()->canManage());
}

TEST_F(ParentRoadTest, APrincipalAddsAPhotoAndItShowsInTheGridWithCaptionAndDate) {
  addAccount("principal@school.in", "secret1", "principal", "school_001");
  const QString picture = QDir(freshDir("road-pictures")).filePath("assembly.jpg");
  QImage image(2400, 1600, QImage::Format_RGB32);
  image.fill(QColor(0x15, 0x65, 0xc0));
  ASSERT_TRUE(image.save(picture, "JPG", 80));
  // Set before the add button is clicked, since that click is what leads to the picker.
  picker->answer = picture;
  openApp();
  signInOnThePage("principal@school.in");
  // The principal's landing path is not named here; it is enough that the router has left both the
  // start route and the login page before the gallery is pushed.
  ASSERT_TRUE(spinUntil([this] { return location() != "/login" && location() != "/"; }, 15000));
  router->push("/school_gallery");
  ASSERT_TRUE(spinUntil([this] { return shown<SchoolGalleryPage>() != nullptr; }, 5000))
      << location().toStdString();
  SchoolGalleryPage* gallery = shown<SchoolGalleryPage>();
  QTest::mouseClick(gallery->findChild<QWidget*>("galleryAdd"), Qt::LeftButton);
  drainEvents();
  AppDialog* details = openDialog("galleryMeta");
  ASSERT_TRUE(details);
  details->findChild<QLineEdit*>("galleryAlbumField")->setText("Assembly");
  details->findChild<QLineEdit*>("galleryCaptionField")->setText("Morning prayer");
  details->button(1)->click();
  // The photo arrives some time after the dialog is confirmed. The count must be exactly one, so
  // the gallery has to start empty for this school.
  ASSERT_TRUE(spinUntil([gallery] { return gallery->photos().size() == 1; }, 10000));
  const GalleryPhoto photo = gallery->photos().first();
  EXPECT_EQ(photo.caption, "Morning prayer");
  EXPECT_EQ(photo.album, "Assembly");
  // No date is entered in the dialog, so today's is expected, day first: 5 July 2025 reads
  // 05/07/2025.
  EXPECT_EQ(photo.dateText(), kit::formatDate(kit::LocalDateTime::now(), u"dd/MM/yyyy"));
  EXPECT_EQ(gallery->findChildren<QWidget*>("galleryTile").size(), 1);
  QTest::qWait(300);
  drainEvents();
  // Checks only that a picture of the window was saved, not what it looks like.
  EXPECT_FALSE(savePicture(*window, "parent_road_gallery_added").isEmpty());
}

}  // namespace
