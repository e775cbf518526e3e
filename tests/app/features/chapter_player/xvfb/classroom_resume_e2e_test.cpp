// A class taught from a chapter package survives the end of the program: the package is opened, two
// sentences are read aloud on the real libmpv player (null audio output) while the auto-save keeps the
// class, the program ends; after a restart the smart board offers the classroom resume page, and
// "Resume Last Class" reopens the player on the saved package and PDF where the package stopped, then
// gives the voice back its speed and plays.
#include "core/classroom_snapshot/capture/auto_save_engine.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "features/chapter_player/presentation/chapter_player_page.h"
#include "features/chapter_player/runtime/state/runtime_providers.h"
#include "features/classroom_resume/presentation/classroom_resume_page.h"
#include "features/content_library/domain/library_item.h"
#include "features/content_library/presentation/content_library_page.h"
#include "shared/widgets/app_button.h"
#include "support/app_test_device.h"

#include "real_player_device.h"
#include "spoken_chapter.h"

#include <QUuid>

#include <gtest/gtest.h>


namespace {

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::spinUntil;
using namespace spoken_chapter;

class ClassroomResumeEndToEndTest : public RealPlayerDevice {
 protected:
  void TearDown() override {
    closeWindow();
    RealPlayerDevice::TearDown();
  }

  void showRouter() {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), 1280, 720);
    drainEvents();
  }
  void closeWindow() {
    window.reset();
    router.reset();
    drainEvents();
  }
  // The page of `T` on top of the router, or null.
  template <class T>
  T* shown() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    return current ? current->findChild<T*>() : nullptr;
  }
  SmartBoardRuntimeController& runtime() { return read(smartBoardRuntimeProvider); }
  std::optional<ClassroomSnapshot> latest() { return await(read(snapshotStorageServiceProvider).loadLatest()); }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(ClassroomResumeEndToEndTest, AClassFromTheLibraryIsOfferedAfterARestartAndResumesWhereItStopped) {
  await(fontsReady());
  const ChapterOnDisk chapter = writeChapter(lumora::test::freshDir("resume-" + QUuid::createUuid().toString(QUuid::Id128)));
  ASSERT_TRUE(chapter.ok) << "ffmpeg could not make the clips";
  const QString uid = signInAs("teacher", "asha@school.in");
  showRouter();
  ASSERT_TRUE(spinUntil([&] { return router->currentLocation() == "/smart_board"; }));

  // The package opened from the file library: a session is begun, then the player opens on the package.
  router->push("/content_library");
  ContentLibraryPage* library = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (library = shown<ContentLibraryPage>()) != nullptr; })) << router->currentLocation().toStdString();
  ASSERT_TRUE(library->openChapterPackage(libraryItemFromPath(chapter.pkg)));
  const std::optional<QString> session = read(autoSaveEngineProvider).sessionId();
  ASSERT_TRUE(session);
  ChapterPlayerPage* player = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (player = shown<ChapterPlayerPage>()) && player->shownBody() == "player"; }, 20000))
      << runtime().state().package->error.value_or("").toStdString();

  // Two sentences at three quarters of the speed (a clip outlasts the 2-second save period), saved as
  // they are read.
  await(runtime().setSpeed(0.75));
  await(runtime().play());
  ASSERT_TRUE(spinUntil([&] { return runtime().state().timeline->wordId == std::optional<QString>("s2w2"); }, 20000));
  lumora::test::savePicture(*window, "classroom_resume/e2e_1_playing");
  // The program ends while the second sentence is spoken: the saves end there, as they would when the
  // process is killed (on a loaded machine the voice could otherwise finish the chapter before the test
  // closes the window, and the last save would hold a finished class).
  ASSERT_TRUE(spinUntil(
      [&] {
        const auto saved = latest();
        if (!(saved && saved->voice.sentenceIndex == 1 && saved->voice.playbackStatus == "playing")) return false;
        read(autoSaveEngineProvider).stop();
        return true;
      },
      10000));
  const ClassroomSnapshot saved = *latest();
  EXPECT_EQ(saved.sessionId, *session);
  EXPECT_EQ(saved.teacherId, uid);
  EXPECT_EQ(saved.pkgPath, chapter.pkg);
  EXPECT_EQ(saved.pdfPath, chapter.pdf);
  EXPECT_EQ(saved.chapter, QStringLiteral("Light and Shadow"));
  EXPECT_EQ(saved.voice.speed, 0.75);
  const QString packageId = runtime().state().package->package->sha256();
  EXPECT_EQ(saved.packageId, packageId);

  // The next run starts over the same store.
  closeWindow();
  kit::ProviderContainer::setCurrent(nullptr);
  container = start(extraOverrides());
  kit::ProviderContainer::setCurrent(container.get());
  await(read(authSessionProvider).initialize());
  ASSERT_TRUE(read(authSessionProvider).state().user);
  // The router takes the teacher home to the board, which offers the page once it has opened.
  showRouter();
  ClassroomResumePage* resume = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (resume = shown<ClassroomResumePage>()) && !resume->isLoading(); }, 20000))
      << router->currentLocation().toStdString();
  ASSERT_TRUE(resume->decision() && resume->decision()->canResume);
  EXPECT_EQ(resume->decision()->snapshot->sessionId, *session);
  drainEvents(5);
  lumora::test::savePicture(*window, "classroom_resume/e2e_2_offered_hi");
  AppLocale::setHindi(false);
  drainEvents(5);
  lumora::test::savePicture(*window, "classroom_resume/e2e_2_offered_en");

  resume->resumeButton()->button()->click();
  ASSERT_TRUE(spinUntil([&] { return (player = shown<ChapterPlayerPage>()) && player->shownBody() == "player"; }, 20000));
  EXPECT_EQ(player->pkgPath(), chapter.pkg);
  EXPECT_EQ(player->pdfPath(), chapter.pdf);
  ASSERT_NE(runtime().state().package->package, nullptr);
  EXPECT_EQ(runtime().state().package->package->sha256(), packageId);
  // The package's own resume point: the second sentence, where the voice was when the program ended.
  EXPECT_EQ(runtime().state().playback->sentenceIndex, 1);
  ASSERT_TRUE(spinUntil(
      [&] { return runtime().state().playback->status == RuntimePlayback::playing && runtime().state().playback->speed == 0.75; },
      30000));
  EXPECT_EQ(read(autoSaveEngineProvider).sessionId(), *session);
  lumora::test::savePicture(*window, "classroom_resume/e2e_3_resumed_en");
}

}  // namespace
