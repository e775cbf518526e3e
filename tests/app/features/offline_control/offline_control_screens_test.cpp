// Pictures of the offline control page of a principal with queued records and lesson packages, in both
// languages and both display modes, for a person to look at (set LUMORA_SCREENS_DIR to keep them).
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/sync/firestore_sync_service.h"
#include "kit/router.h"
#include "shared/widgets/page_column.h"

#include "offline_control_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace offline_control_test;
using lumora::test::savePicture;

// One run's settings: `mode` is stored as the display mode and also names the picture, and the
// size is that of the window.
struct OfflineScreen {
  const char* mode;
  int width;
  int height;
  bool hindi;
};

// Shows the page through the app's router, inside whatever the route puts around it, so it does
// not use open().
class OfflineControlScreens : public OfflineControlTest, public ::testing::WithParamInterface<OfflineScreen> {
 protected:
  void TearDown() override {
    // The router was built on the container and its view sits in the window, so it goes before the
    // fixture takes those down.
    router.reset();
    OfflineControlTest::TearDown();
  }
  std::shared_ptr<kit::AppRouter> router;
};

TEST_P(OfflineControlScreens, SavesThePageOfAPrincipal) {
  const OfflineScreen screen = GetParam();
  const QString suffix = QStringLiteral("%1_%2").arg(screen.mode, screen.hindi ? "hi" : "en");
  // 13,107,200 of 52,428,800 bytes is a quarter of the download, under a title long enough to test
  // the row's width. The next two rows cover an unknown size without a title, and a finished
  // package with a Hindi title.
  addPackage("a", {{"title", "Class 8 Science — Light, Shadows and Reflections"}, {"total_bytes", 52'428'800},
                   {"downloaded_bytes", 13'107'200}, {"status", "downloading"}, {"created_at", "2026-03-04T08:00:00.000"}});
  addPackage("b", {{"total_bytes", 0}, {"created_at", "2026-03-03T08:00:00.000"}});
  addPackage("c", {{"title", "गणित कक्षा 6"}, {"total_bytes", 1000}, {"downloaded_bytes", 1000},
                   {"status", "completed"}, {"created_at", "2026-03-02T08:00:00.000"}});
  settings().put(FirestoreSyncService::kLastSyncKey, "2026-03-05T09:07:00.250");
  // Mode, session and language are all set before the router is built, so the page is laid out
  // with them from the start.
  settings().put("ui_display_mode", QString::fromLatin1(screen.mode));
  signInAs("principal", "head@school.in");
  AppLocale::setHindi(screen.hindi);

  router = createAppRouter(*container, buildAppRoutes(*container));
  // Without this a picture could catch the page halfway through a transition.
  router->setAnimationsEnabled(false);
  window = lumora::test::showInWindow(router->view(), screen.width, screen.height);
  router->go("/offline_control");
  drainEvents(10);
  QWidget* shown = router->currentPage();
  ASSERT_TRUE(shown);
  // The route may show the page itself or a wrapper around it, so both are tried.
  auto* page = qobject_cast<OfflineControlPage*>(shown) ? qobject_cast<OfflineControlPage*>(shown)
                                                          : shown->findChild<OfflineControlPage*>();
  ASSERT_TRUE(page);
  // Set by hand because open() did not run; the fixture's TearDown uses it to wait for actions if
  // the page still exists.
  pagePtr = page;
  // The section stays hidden until the queue has been listed, so its appearance tells that the
  // rows are in the picture.
  ASSERT_TRUE(spinUntil([page] { return page->packageSection()->isVisible(); }, 10000));
  drainEvents(10);
  EXPECT_FALSE(savePicture(*window, "offline_control/page_" + suffix).isEmpty());
  // The first picture is what fits the window; this one takes the column's inner widget, with the
  // content that needs scrolling.
  auto* column = page->findChild<PageColumn*>("offlineControlList");
  ASSERT_TRUE(column);
  EXPECT_FALSE(savePicture(*column->widget(), "offline_control/whole_" + suffix).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, OfflineControlScreens,
                         ::testing::Values(OfflineScreen{"standard", 1280, 720, true},
                                           OfflineScreen{"standard", 1280, 720, false},
                                           OfflineScreen{"smartBoard", 1920, 1080, true},
                                           OfflineScreen{"smartBoard", 1920, 1080, false}),
                         [](const ::testing::TestParamInfo<OfflineScreen>& info) {
                           // GoogleTest allows only letters, digits and underscores here and needs
                           // each name to be unique, as in "smartBoard_hi".
                           return std::string(info.param.mode) + (info.param.hindi ? "_hi" : "_en");
                         });

}  // namespace
