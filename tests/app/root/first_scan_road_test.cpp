/*
 * Walks the road of a principal on a new machine: start, login, first content scan, then the smart
 * board. The account, its profile document and its claims are created through the embedded cloud's
 * server side before signing in, since the session depends on them. The scan must have ended
 * before the board is pushed, as the test is about a board that comes too late to see the scan
 * happen.
 */
#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "root/app_startup.h"
#include "root/tessaro_app.h"
#include "support/test_util.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// The whole program on a machine without content: the first scan the principal's home starts ends
// before the board exists, and the board opens on the chapter it found, not on "SCANNING...".
TEST(FirstScanRoadTest, ABoardOpenedAfterTheFirstScanShowsTheChapterItFound) {
  // The folder lies in the home directory and may hold content from an earlier test; it is removed
  // here for a true first scan, and again at the end.
  QDir(QDir::homePath() + "/Documents/TESSARO_CONTENT").removeRecursively();
  auto startup = std::make_unique<AppStartup>(nullptr);
  startup->resize(1280, 720);
  startup->show();
  startup->start();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return startup->currentWidget()->objectName() == "tessaroApp"; }, 20000));
  auto* app = static_cast<TessaroApp*>(startup->currentWidget());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return app->router().currentLocation() == "/login"; }, 20000));
  // The container belongs to the start-up widget, so this reference and those read from it are
  // valid only until startup.reset().
  kit::ProviderContainer& container = *startup->container();
  cloud::CloudApp& cloudApp = container.read(cloudAppProvider);
  const QString uid = await(cloudApp.identityAdmin()->createAccount("head@school.in", "secret1"));
  const cloud::Map profile{{"name", "Asha"}, {"email", "head@school.in"}, {"role", "principal"},
                           {"status", "approved"}, {"schoolId", "school_001"}};
  await(cloudApp.serverFirestore().doc("users/" + uid).set(profile));
  // The claims are derived from the same profile that was just stored, so role and school agree in
  // both places.
  cloudApp.identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  // An empty result means that signing in succeeded; otherwise it holds the error.
  ASSERT_EQ(await(container.read(authSessionProvider).signIn("head@school.in", "secret1")), std::nullopt);

  const auto scanEnded = [&] { return container.read(contentScanProvider).state().status == ScanStatus::done; };
  ASSERT_TRUE(lumora::test::spinUntil(scanEnded, 20000)) << app->router().currentLocation().toStdString();
  // With exactly one chapter found, there is no doubt which one the board has to open on.
  ASSERT_EQ(container.read(contentScanProvider).state().chapters.size(), 1);

  app->router().push("/smart_board");
  SmartBoardPage* board = nullptr;
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] {
        // The search gives null until the router has built the page, so the pointer is tested
        // before hasOpened() is asked.
        board = app->findChild<SmartBoardPage*>();
        return board && board->hasOpened();
      },
      20000));
  const std::optional<ChapterContent>& chapter = container.read(selectedChapterProvider).state();
  ASSERT_TRUE(chapter);
  EXPECT_EQ(chapter->id(), "Class 8/Science/Chapter3_Force_and_Pressure");

  // The widget is destroyed and its remaining events handled before the store closes and the
  // folder is deleted, so nothing still running loses its files.
  startup.reset();
  lumora::test::drainEvents();
  kit::BoxStore::instance().closeAll();
  QDir(QDir::homePath() + "/Documents/TESSARO_CONTENT").removeRecursively();
}

}  // namespace
