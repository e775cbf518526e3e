// The manual video page with a file picker that answers what the test says and the player's fake
// media engine.
#include "features/smart_board/presentation/pages/manual_video/manual_video_page.h"

#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/storage/resume_store.h"
#include "core/ui/ui_scale.h"
#include "engine/plugin_registry.h"
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"
#include "kit/clock.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/fake_media_engine.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lumora::test::FakeFileSelector;
using lumora::test::FakeMediaEngine;
using lumora::test::FakeMediaPlayer;
using lumora::test::FakeMediaVideo;

// Fixture that replaces the app's plugins with fakes. A test sets picker->answer before the page
// asks for a file, then uses openPage() for the request the page makes by itself or clickOpen()
// for one from the button. What the player did is read from media().
class ManualVideoScreen : public lumora::test::AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // The registry is made once and reused if the overrides are asked for again. Making it anew
    // would destroy the selector that picker points to.
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      m_registry->registrarForPlugin("media_engine").addPlugin(std::make_unique<FakeMediaEngine>());
      m_registry->registrarForPlugin("media_video").addPlugin(std::make_unique<FakeMediaVideo>());
      auto files = std::make_unique<FakeFileSelector>();
      // The registry takes ownership below; this plain pointer is kept so the tests can set the
      // answer and count the requests.
      picker = files.get();
      m_registry->registrarForPlugin("file_selector").addPlugin(std::move(files));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
  }
  void TearDown() override {
    // The window goes first with its page, and the events that leaves behind run while the
    // container and the plugins are still there.
    m_window.reset();
    lumora::test::drainEvents();
    AppTestDevice::TearDown();
  }

  ManualVideoPage* openPage() { return openPage({1280, 760}); }
  // A video file that exists (the fake engine reads none of it).
  static QString videoFile(const QString& folder, const QString& name = "lesson.mp4") {
    // Each folder is made fresh, so files of the same name in different folders have different
    // paths, which the resume test needs.
    const QString path = lumora::test::freshDir(folder) + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return path;
  }
  FakeMediaPlayer* media() const {
    // Looked up on each call, because choosing another file replaces the player; null while no
    // file is open.
    return m_page->player() ? static_cast<FakeMediaPlayer*>(m_page->player()->mediaPlayer()) : nullptr;
  }
  ManualVideoPage* openPage(QSize size) {
    // A page still open is closed before the new one is built, so one page at a time uses the
    // picker and the player.
    m_window.reset();
    lumora::test::drainEvents();
    m_page = new ManualVideoPage(*container);
    m_window = lumora::test::showInWindow(m_page, size.width(), size.height());
    // The page asks for a file without a click, though not necessarily at once, so this waits up
    // to 3 s for the request count to pass the one noted at the end of the previous openPage().
    lumora::test::spinUntil([&] { return picker->requests > m_requestsBefore; }, 3000);
    m_requestsBefore = picker->requests;
    return m_page;
  }
  void clickOpen() {
    QTest::mouseClick(m_page->findChild<AppButton*>("manualVideoOpen")->button(), Qt::LeftButton);
    lumora::test::drainEvents();
  }

  kit::ScopedFakeClock clock;
  FakeFileSelector* picker = nullptr;
  // Not deleted by the fixture: the page goes with m_window, so this is valid until that is reset.
  ManualVideoPage* m_page = nullptr;
  std::unique_ptr<QWidget> m_window;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
  int m_requestsBefore = 0;
};

TEST_F(ManualVideoScreen, TheDialogOpensByItselfAndCancellingItKeepsTheInvitation) {
  // No value is the answer of a dialog that was cancelled. The page must then have no file and no
  // player, and must not be left in its picking state.
  picker->answer = std::nullopt;
  openPage();
  ASSERT_EQ(picker->requests, 1);
  EXPECT_EQ(picker->lastOptions.title, "Choose a video to play");
  ASSERT_EQ(picker->lastOptions.filters.size(), 1);
  EXPECT_TRUE(picker->lastOptions.filters.first().extensions.contains("mp4"));
  EXPECT_EQ(m_page->file(), std::nullopt);
  EXPECT_EQ(m_page->player(), nullptr);
  EXPECT_FALSE(m_page->isPicking());
  ASSERT_TRUE(m_page->chooseScreen()->isVisible());
  // No language was set in this test, so the first text is the Hindi one; the same label must
  // follow the switch.
  EXPECT_EQ(m_page->findChild<QLabel*>("manualVideoInvite")->text(), "अपने डिवाइस से एक वीडियो फ़ाइल चुनें");
  AppLocale::setHindi(false);
  EXPECT_EQ(m_page->findChild<QLabel*>("manualVideoInvite")->text(), "Choose a video file from your device");
}

TEST_F(ManualVideoScreen, AChosenFilePlaysAtOnceWithoutTheVeil) {
  // Cancelling the first dialog leaves the page on its invitation, so the file below comes from
  // the button.
  picker->answer = std::nullopt;
  openPage();
  const QString file = videoFile("videos/science");
  picker->answer = file;
  clickOpen();
  ASSERT_EQ(m_page->file(), file);
  ASSERT_NE(m_page->player(), nullptr);
  EXPECT_TRUE(m_page->player()->isVisible());
  EXPECT_TRUE(m_page->player()->isStarted());
  EXPECT_EQ(m_page->player()->startVeil(), nullptr);
  ASSERT_NE(media(), nullptr);
  EXPECT_EQ(media()->opened, QStringList{file});
  EXPECT_EQ(media()->openedPlaying, QList<bool>{true});
  EXPECT_TRUE(media()->playing());
  const ChapterContent chapter = *m_page->player()->chapter();
  EXPECT_EQ(chapter.className, "PC");
  // The subject is a word in the current language, while the class stays "PC". That is why the
  // resume key is built without the subject.
  EXPECT_EQ(chapter.subject, "वीडियो");
  EXPECT_EQ(chapter.chapterName, "lesson.mp4");
  EXPECT_EQ(chapter.videoParts, QStringList{file});

  // Another file replaces the player and its playback.
  const QString other = videoFile("videos/maths", "sums.mkv");
  picker->answer = other;
  // A QPointer turns null when its object is deleted, so the old player and its playback can be
  // checked without touching freed memory.
  QPointer<OfflineVideoPlayer> first = m_page->player();
  QPointer<engine::MediaPlayer> firstMedia = first->mediaPlayer();
  clickOpen();
  EXPECT_EQ(m_page->file(), other);
  EXPECT_NE(m_page->player(), first.data());
  EXPECT_TRUE(!firstMedia || !firstMedia->playing()) << "the first file stops at once";
  // Objects given to deleteLater() wait for a deferred delete event, which processing events
  // inside a test does not surely deliver. Sending it here makes the old player go now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(media()->opened, QStringList{other});
}

TEST_F(ManualVideoScreen, AFileResumesWhateverTheLanguageAndEachFolderKeepsItsOwnPoint) {
  const QString a = videoFile("videos/class6");
  const QString b = videoFile("videos/class7");  // the same name in another folder
  picker->answer = a;
  openPage();
  ASSERT_NE(media(), nullptr);
  // A little over six seconds of play on the fake clock. The position must be kept while the page
  // is still open, at 5 s or later.
  clock.clock.advance(6100ms);
  const int stored = ResumeStore::videoPos(ManualVideoPage::resumeKeyFor(a));
  EXPECT_GE(stored, 5);
  EXPECT_EQ(ManualVideoPage::resumeKeyFor(a), "PC/" + a);

  // The chapter's subject changes with the language, but the key is "PC/" and the file's path, so
  // the point kept in Hindi must be found again.
  AppLocale::setHindi(false);
  openPage();
  ASSERT_NE(media(), nullptr);
  EXPECT_EQ(m_page->player()->chapter()->subject, "Video");
  ASSERT_FALSE(media()->seeks.isEmpty());
  EXPECT_EQ(media()->seeks.first(), double(stored)) << "the point kept in Hindi";

  picker->answer = b;
  openPage();
  ASSERT_NE(media(), nullptr);
  EXPECT_EQ(media()->opened, QStringList{b});
  // No seek at all passes too; what must not appear is the point kept for the file in the other
  // folder.
  for (double second : media()->seeks) EXPECT_LT(second, 1.0) << "a file of the same name elsewhere starts at its start";
}

// Runs the four pairs of display mode and language, each with a picture of the invitation and one
// of the player. It checks that the pictures were made, not how they look.
TEST_F(ManualVideoScreen, PicturesInBothLanguagesAndDisplayModes) {
  const QString file = videoFile("videos/pictures");
  for (const bool board : {false, true}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      if (board) lumora::test::await(UiScale::setMode(UiDisplayMode::smartBoard));
      const QSize size = board ? QSize(1600, 1000) : QSize(1100, 700);
      // For example board_hi or standard_en, so the pictures of one round do not overwrite those
      // of another.
      const QString suffix = QStringLiteral("%1_%2").arg(board ? "board" : "standard", hindi ? "hi" : "en");
      picker->answer = std::nullopt;
      openPage(size);
      EXPECT_FALSE(lumora::test::savePicture(*m_window, "manual_video_choose_" + suffix).isEmpty());
      picker->answer = file;
      clickOpen();
      EXPECT_FALSE(lumora::test::savePicture(*m_window, "manual_video_playing_" + suffix).isEmpty());
      // The window is closed before the mode goes back to standard, so no open page is laid out
      // again, and the next round starts from the standard mode.
      m_window.reset();
      lumora::test::await(UiScale::setMode(UiDisplayMode::standard));
    }
  }
}

}  // namespace
