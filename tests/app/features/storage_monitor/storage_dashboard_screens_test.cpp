// Pictures of the storage monitor with local material, waiting uploads and a cloud total near the budget,
// in both languages and both display modes, for a person to look at (set LUMORA_SCREENS_DIR to keep them).
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/storage/storage_policy_service.h"
#include "kit/router.h"
#include "shared/widgets/page_column.h"

#include "storage_dashboard_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace storage_dashboard_test;
using lumora::test::savePicture;

// The mode is stored as the display mode setting and also goes into the picture and test names, so
// it may hold only letters, digits and underscores.
struct StorageScreen {
  const char* mode;
  int width;
  int height;
  bool hindi;
};

class StorageDashboardScreens : public StorageDashboardTest, public ::testing::WithParamInterface<StorageScreen> {
 protected:
  // The router was built on the fixture's container, so this reference to it is dropped before the
  // base class tears down.
  void TearDown() override {
    router.reset();
    StorageDashboardTest::TearDown();
  }
  std::shared_ptr<kit::AppRouter> router;
};

TEST_P(StorageDashboardScreens, SavesTheDashboardOfAPrincipal) {
  const StorageScreen screen = GetParam();
  const QString suffix = QStringLiteral("%1_%2").arg(screen.mode, screen.hindi ? "hi" : "en");
  // In units of 1,048,576 bytes the three files are 6, 0.5 and 1.5, so the chart has clearly
  // unequal slices.
  writeFile(docs("TESSARO_CCTV/gate/clips/a.mp4"), 6'291'456);
  writeFile(docs("TESSARO_FACE/school_001/embeddings/e.bin"), 524'288);
  writeFile(docs("TESSARO_DOCUMENTS/school_001/r.pdf"), 1'572'864);
  // 450,000,000 / 1,048,576 is about 429 MB, roughly 86% of a 500 MB budget: near the limit but
  // not over it.
  settings().put(StoragePolicyService::kBytesUploadedKey, QVariant::fromValue<qint64>(450'000'000));
  queuePhoto("p1");
  queuePhoto("p2");
  settings().put("ui_display_mode", QString::fromLatin1(screen.mode));
  signInAs("principal", "head@school.in");
  AppLocale::setHindi(screen.hindi);

  router = createAppRouter(*container, buildAppRoutes(*container));
  // Without animations no picture can catch a page halfway through a transition.
  router->setAnimationsEnabled(false);
  window = lumora::test::showInWindow(router->view(), screen.width, screen.height);
  router->go("/storage_monitor");
  drainEvents(10);
  QWidget* shown = router->currentPage();
  ASSERT_TRUE(shown);
  // findChild searches only descendants, so the current page itself is tried first and then what
  // it wraps.
  auto* page = qobject_cast<StorageMonitoringDashboardPage*>(shown)
                   ? qobject_cast<StorageMonitoringDashboardPage*>(shown)
                   : shown->findChild<StorageMonitoringDashboardPage*>();
  ASSERT_TRUE(page);
  pagePtr = page;
  // Loading ends some time after the page appears; a picture taken earlier could show the progress
  // state instead of the figures.
  ASSERT_TRUE(spinUntil([page] { return page->completedLoads() > 0; }, 20000));
  drainEvents(10);
  EXPECT_FALSE(savePicture(*window, "storage_monitor/page_" + suffix).isEmpty());
  // The window picture ends at the window's edge, while the list's inner widget also holds what
  // must be scrolled to.
  EXPECT_FALSE(savePicture(*page->list()->widget(), "storage_monitor/whole_" + suffix).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, StorageDashboardScreens,
                         ::testing::Values(StorageScreen{"standard", 1280, 720, true},
                                           StorageScreen{"standard", 1280, 720, false},
                                           StorageScreen{"smartBoard", 1920, 1080, true},
                                           StorageScreen{"smartBoard", 1920, 1080, false}),
                         [](const ::testing::TestParamInfo<StorageScreen>& info) {
                           return std::string(info.param.mode) + (info.param.hindi ? "_hi" : "_en");
                         });

}  // namespace
