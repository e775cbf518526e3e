/*
 * Runs an OfflineVideoPlayer against a fake media engine and a fake clock, so whole playbacks pass
 * without decoding a file or waiting. The fixture registers the fakes as plugins, writes
 * placeholder part files and opens players on the shared container. A test seeds ResumeStore, the
 * settings or the engine's tables, opens a player, advances the clock, and reads the outcome from
 * the widget, the fake player and the stored keys. Seeding comes before open(), because the stored
 * part, the position and the engine's errors take effect while the player loads. Chapters of the
 * same name share one id and with it their stored state.
 */
#include "features/smart_board/presentation/widgets/offline_video/offline_video_player.h"

#include "core/platform/app_plugins.h"
#include "core/stats/watch_time.h"
#include "core/storage/resume_store.h"
#include "features/smart_board/presentation/widgets/offline_video/annotation_toolbar.h"
#include "features/smart_board/session/video_position_providers.h"
#include "features/whiteboard/domain/whiteboard_controller.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/fake_media_engine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <memory>

namespace {

using namespace std::chrono_literals;
using lumora::test::FakeMediaEngine;
using lumora::test::FakeMediaPlayer;
using lumora::test::FakeMediaVideo;

class OfflineVideoPlayerTest : public lumora::test::AppTestDevice {
 protected:
  // Builds the registry once and keeps it, so a second call hands out the same fakes and `media`
  // stays valid. The engine's pointer is taken before std::move gives the engine away; from then
  // on the tests only borrow it.
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      auto fake = std::make_unique<FakeMediaEngine>();
      media = fake.get();
      m_registry->registrarForPlugin("media_engine").addPlugin(std::move(fake));
      m_registry->registrarForPlugin("media_video").addPlugin(std::make_unique<FakeMediaVideo>());
    }
    // AppPlugins gets a bare pointer, so m_registry has to outlive the containers made with this
    // override.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
  }

  // The players are built on *container, so they are destroyed before the base class takes the
  // device down.
  void TearDown() override {
    m_players.clear();
    AppTestDevice::TearDown();
  }

  // A chapter of `parts` video files that exist (the fake engine reads none of them).
  ChapterContent chapter(int parts, const QString& name = "Light_and_Shadow") {
    // Files are numbered from 1 but part indexes from 0, so part index 1 is 2.mp4. With `parts` 0
    // the list stays empty, which is how a test gets a chapter without video.
    const QString folder = lumora::test::freshDir("content/Class_8/Science/" + name);
    QStringList files;
    for (int i = 1; i <= parts; ++i) {
      const QString file = folder + "/" + QString::number(i) + ".mp4";
      QFile f(file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("x");
      files << file;
    }
    return ChapterContent{"Class_8", "Science", name, folder, files};
  }

  // Drains the event loop after showing the player, so that work posted while loading has run
  // before the test looks. The returned pointer is borrowed: m_players owns the widget until
  // close() or TearDown().
  OfflineVideoPlayer* open(std::optional<ChapterContent> c, OfflineVideoPlayer::Options options = {}) {
    auto player = std::make_unique<OfflineVideoPlayer>(*container, std::move(c), std::move(options));
    player->resize(960, 540);
    player->show();
    lumora::test::drainEvents();
    m_players.push_back(std::move(player));
    return m_players.back().get();
  }
  // The cast holds because the fake engine is the only media engine the fixture registers.
  FakeMediaPlayer* media_of(OfflineVideoPlayer* p) { return static_cast<FakeMediaPlayer*>(p->mediaPlayer()); }
  // Destroys the widget at once, which is how the tests quit a player; `p` dangles afterwards.
  void close(OfflineVideoPlayer* p) {
    std::erase_if(m_players, [p](const auto& owned) { return owned.get() == p; });
  }

  // Playback, save ticks and the tap flash follow this clock, so a test decides how much time
  // passes. Being declared before m_players, it also outlives them.
  kit::ScopedFakeClock clock;
  // Null until extraOverrides() has run; the engine belongs to what m_registry holds.
  FakeMediaEngine* media = nullptr;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
  std::vector<std::unique_ptr<OfflineVideoPlayer>> m_players;
};

// The stored index is clamped to 0..parts-1. With 3 parts, 5 opens part 2 and -2 opens part 0;
// with a single part, 4 opens part 0.
TEST_F(OfflineVideoPlayerTest, OpensTheStoredPartClampedToTheParts) {
  const struct {
    int stored;
    int parts;
    int opened;
  } cases[] = {{5, 3, 2}, {1, 3, 1}, {-2, 3, 0}, {4, 1, 0}};
  for (const auto& c : cases) {
    const ChapterContent ch = chapter(c.parts);
    // Written anew in each turn, since the chapters share an id and the previous case's index
    // would still be there.
    ResumeStore::saveVideoPartIndex(ch.id(), c.stored);
    OfflineVideoPlayer* p = open(ch);
    EXPECT_TRUE(p->isReady()) << c.stored;
    EXPECT_EQ(p->partIndex(), c.opened) << c.stored;
    EXPECT_EQ(media_of(p)->path(), ch.videoParts[c.opened]) << c.stored;
    EXPECT_EQ(media_of(p)->volume(), 100);
    close(p);
  }
}

// No chapter and a chapter without parts give the same message. A listed part whose file is gone
// gives another one, which names the path.
TEST_F(OfflineVideoPlayerTest, ShowsWhyThereIsNoVideo) {
  OfflineVideoPlayer* none = open(std::nullopt);
  EXPECT_EQ(none->message(), "No video file found for this chapter.");
  EXPECT_FALSE(none->isReady());
  OfflineVideoPlayer* empty = open(chapter(0));
  EXPECT_EQ(empty->message(), "No video file found for this chapter.");

  ChapterContent gone = chapter(2);
  ResumeStore::saveVideoPartIndex(gone.id(), 1);
  ResumeStore::saveVideoPos(gone.id(), 40);
  // Only the stored part is removed; the first file is still there, so the player is seen not to
  // fall back to it.
  QFile::remove(gone.videoParts[1]);
  OfflineVideoPlayer* missing = open(gone);
  EXPECT_EQ(missing->message(), "Video file missing: " + gone.videoParts[1]);
  EXPECT_FALSE(missing->isReady());
  // What was stored stays for when the drive comes back.
  EXPECT_EQ(ResumeStore::videoPos(gone.id()), 40);
  EXPECT_EQ(ResumeStore::videoPartIndex(gone.id()), 1);
  // The missing file is noticed before the engine is asked to open anything.
  EXPECT_EQ(media_of(missing)->opened.size(), 0);
}

// The engine can refuse at three steps: opening, starting and seeking. Each one ends in the same
// kind of message with the engine's own text. Every case has its own chapter name, so the errors,
// which are kept by path, and the stored positions do not mix.
TEST_F(OfflineVideoPlayerTest, ShowsTheMediaEnginesErrorWhenAPartCannotBeLoaded) {
  const ChapterContent a = chapter(1, "A");
  media->openErrors.insert(a.videoParts[0], "No such codec");
  EXPECT_EQ(open(a)->message(), "Could not load video: No such codec");
  const ChapterContent b = chapter(1, "B");
  media->playErrors.insert(b.videoParts[0], "Failed to recognize file format.");
  OfflineVideoPlayer* p = open(b);
  EXPECT_EQ(p->message(), "Could not load video: Failed to recognize file format.");
  EXPECT_FALSE(p->isReady());
  EXPECT_FALSE(p->isLoading());
  const ChapterContent c = chapter(1, "C");
  // Without a stored position there would be no seek and nothing to refuse.
  ResumeStore::saveVideoPos(c.id(), 12);
  // This error is not tied to a path but holds for the whole engine, so the case comes last.
  media->seekError = "seek refused";
  EXPECT_EQ(open(c)->message(), "Could not load video: seek refused");
  EXPECT_EQ(ResumeStore::videoPos(c.id()), 12);
}

// A stored position above 0 beats the initial one: 90 against 75 seeks to 90, 0 against 75 seeks
// to 75, and with both at 0 there is no seek at all.
TEST_F(OfflineVideoPlayerTest, StoredPositionWinsOverTheInitialOneWhichIsUsedOnce) {
  const struct {
    int stored;
    qint64 initial;
    QList<double> seeks;
  } cases[] = {{0, 75, {75}}, {90, 75, {90}}, {0, 0, {}}};
  for (const auto& c : cases) {
    const ChapterContent ch = chapter(1);
    // The cases share one chapter id, so the position left by the previous turn is cleared first.
    settings().remove("playback_pos_" + ch.id());
    ResumeStore::saveVideoPos(ch.id(), c.stored);
    read(videoInitialPositionProvider).setState(c.initial);
    OfflineVideoPlayer* p = open(ch);
    EXPECT_EQ(media_of(p)->seeks, c.seeks) << c.stored;
    // The initial position is used up even when the stored one won; otherwise the next chapter
    // opened would start at it.
    EXPECT_EQ(read(videoInitialPositionProvider).state(), 0) << c.stored;
    close(p);
  }
}

// Follows a chapter of 5 s and 4 s from the veil to its end. The tap area and the veil replace
// each other: before the start only the veil exists, afterwards only the tap area.
TEST_F(OfflineVideoPlayerTest, WaitsBehindTheVeilThenPlaysEveryPartAndEndsOnce) {
  const ChapterContent ch = chapter(2);
  media->durations.insert(ch.videoParts[0], 5);
  media->durations.insert(ch.videoParts[1], 4);
  int ended = 0;
  OfflineVideoPlayer* p = open(ch, {.onVideoEnd = [&] { ++ended; }});
  FakeMediaPlayer* m = media_of(p);
  EXPECT_FALSE(p->isStarted());
  EXPECT_FALSE(m->playing());
  ASSERT_NE(p->startVeil(), nullptr);
  EXPECT_EQ(p->tapArea(), nullptr);
  EXPECT_EQ(p->partBadge()->property("text").toString(), "भाग 1/2");

  QTest::mouseClick(p->startVeil(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(p->isStarted());
  EXPECT_TRUE(m->playing());
  EXPECT_EQ(p->startVeil(), nullptr);
  ASSERT_NE(p->tapArea(), nullptr);

  // 100 ms more than the first part lasts, enough to cross into the second.
  clock.clock.advance(5100ms);
  // The second part plays at once from its start, without the veil and without a stored position.
  EXPECT_EQ(p->partIndex(), 1);
  EXPECT_EQ(m->path(), ch.videoParts[1]);
  // The second open asks the engine to play straight away, unlike the first, which waited behind
  // the veil.
  EXPECT_EQ(m->openedPlaying.value(1), true);
  EXPECT_TRUE(p->isStarted());
  EXPECT_EQ(p->startVeil(), nullptr);
  EXPECT_EQ(p->partBadge()->property("text").toString(), "भाग 2/2");
  // The badge follows a language switch at once.
  AppLocale::setHindi(false);
  EXPECT_EQ(p->partBadge()->property("text").toString(), "Part 2/2");
  AppLocale::setHindi(true);
  EXPECT_EQ(p->partBadge()->property("text").toString(), "भाग 2/2");
  EXPECT_EQ(ResumeStore::videoPartIndex(ch.id()), 1);
  EXPECT_FALSE(settings().contains("playback_pos_" + ch.id()));
  // Seeks made up to here are left out, so the loop below checks just those that the drained
  // events bring. A late seek to the end of the first part, about 5, would fail it.
  const qsizetype seeksBefore = m->seeks.size();
  lumora::test::drainEvents();
  // Only the re-seek at the start of playback, to where the part stands.
  for (qsizetype i = seeksBefore; i < m->seeks.size(); ++i) EXPECT_LT(m->seeks[i], 1.0);

  // The last part's end calls onVideoEnd and removes both the position and the part index, so the
  // chapter opens from its beginning next time.
  clock.clock.advance(4100ms);
  EXPECT_EQ(ended, 1);
  // An engine may report the end more than once; the callback must still run a single time.
  m->finish();
  m->finish();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(settings().contains("playback_pos_" + ch.id()));
  EXPECT_FALSE(settings().contains("video_part_" + ch.id()));
  // The ended video stays on screen; no later save brings its end back as a resume point.
  clock.clock.advance(6000ms);
  EXPECT_FALSE(settings().contains("playback_pos_" + ch.id()));
  EXPECT_FALSE(settings().contains("video_part_" + ch.id()));
}

// With autoPlay the player skips the veil, and a chapter of one part shows no part badge.
TEST_F(OfflineVideoPlayerTest, AutoPlayStartsWithoutTheVeil) {
  OfflineVideoPlayer* p = open(chapter(1), {.autoPlay = true});
  EXPECT_TRUE(p->isStarted());
  EXPECT_TRUE(media_of(p)->playing());
  EXPECT_EQ(p->startVeil(), nullptr);
  EXPECT_EQ(p->partBadge(), nullptr);
}

// Separates two things a save tick does: storing the position, which also happens while paused,
// and adding watch time, which needs playback.
TEST_F(OfflineVideoPlayerTest, SaveTicksStorePositionsAboveZeroAndCountOnlyPlayingTime) {
  const ChapterContent ch = chapter(2);
  OfflineVideoPlayer* p = open(ch);
  FakeMediaPlayer* m = media_of(p);
  const int watchedBefore = settings().get(WatchTime::kKey).toInt();
  clock.clock.advance(3000ms);  // paused at 0: nothing stored, nothing watched
  EXPECT_FALSE(settings().contains("playback_pos_" + ch.id()));
  EXPECT_EQ(settings().get(WatchTime::kKey).toInt(), watchedBefore);

  p->startFromVeil();
  clock.clock.advance(3000ms);
  // Three seconds of playing add exactly 3 to the watch time, counted from the value read at the
  // start because the total is kept across videos.
  EXPECT_EQ(settings().get(WatchTime::kKey).toInt(), watchedBefore + 3);
  EXPECT_GT(ResumeStore::videoPos(ch.id()), 0);
  // The provider carries the same second as the store, together with the chapter id it belongs to.
  EXPECT_EQ(read(videoResumePositionProvider).state(), (VideoResumePosition{ch.id(), ResumeStore::videoPos(ch.id())}));
  EXPECT_EQ(ResumeStore::videoPartIndex(ch.id()), 0);

  m->pause();
  clock.clock.advance(3000ms);  // paused: stored again, not watched
  EXPECT_EQ(settings().get(WatchTime::kKey).toInt(), watchedBefore + 3);
  // Positions are stored in whole seconds with the fraction cut off, hence the cast.
  EXPECT_EQ(ResumeStore::videoPos(ch.id()), static_cast<int>(m->position()));
}

// The first part ends at 4.0 s, so after 4.2 s and another 1.0 s the second part stands at about
// 1.2 s when the player is closed. The part index is already stored by then, but no position that
// the next opening would seek to.
TEST_F(OfflineVideoPlayerTest, QuittingJustAfterAnAutoAdvanceResumesThatPartAtItsStart) {
  const ChapterContent ch = chapter(3);
  media->durations.insert(ch.videoParts[0], 4.0);
  OfflineVideoPlayer* p = open(ch, {.autoPlay = true});
  clock.clock.advance(4200ms);
  ASSERT_EQ(p->partIndex(), 1);
  clock.clock.advance(1000ms);
  close(p);

  OfflineVideoPlayer* again = open(ch);
  EXPECT_EQ(again->partIndex(), 1);
  // No seek means the part starts at 0; a position carried over from the first part would show up
  // here.
  EXPECT_TRUE(media_of(again)->seeks.isEmpty());
}

// Opening the next part must not put the engine's rate back to normal. The 3 s part takes 2 s of
// clock time at 1.5x, so 2.1 s is enough to get past it.
TEST_F(OfflineVideoPlayerTest, TheChosenSpeedStaysForTheFollowingParts) {
  const ChapterContent ch = chapter(2);
  media->durations.insert(ch.videoParts[0], 3.0);
  OfflineVideoPlayer* p = open(ch, {.autoPlay = true});
  p->setSpeed(1.5);
  EXPECT_EQ(media_of(p)->rate(), 1.5);
  EXPECT_EQ(p->findChild<QWidget*>("videoSpeed")->property("text").toString(), "1.5x");
  clock.clock.advance(2100ms);  // 3 s of video at 1.5x
  ASSERT_EQ(p->partIndex(), 1);
  EXPECT_EQ(media_of(p)->rate(), 1.5);
  EXPECT_EQ(p->speed(), 1.5);
}

// Whole speeds keep one decimal, as in 1.0x, while 0.75 keeps both of its digits instead of being
// rounded.
TEST_F(OfflineVideoPlayerTest, WritesSpeedsWithAtLeastOneDecimal) {
  const struct {
    double speed;
    const char* text;
  } cases[] = {{0.5, "0.5x"}, {0.75, "0.75x"}, {1.0, "1.0x"}, {2.0, "2.0x"}};
  for (const auto& c : cases) EXPECT_EQ(OfflineVideoPlayer::speedText(c.speed), c.text);
}

// One player at a time holds the playing slot. Opening a second one leaves the first playing; it
// is the start of playback that takes the slot.
TEST_F(OfflineVideoPlayerTest, ASecondPlayerThatStartsPausesTheFirst) {
  OfflineVideoPlayer* first = open(chapter(1, "A"), {.autoPlay = true});
  ASSERT_TRUE(media_of(first)->playing());
  OfflineVideoPlayer* second = open(chapter(1, "B"));
  EXPECT_TRUE(media_of(first)->playing());
  second->startFromVeil();
  EXPECT_TRUE(media_of(second)->playing());
  EXPECT_FALSE(media_of(first)->playing());
  // The first one playing again takes the slot back.
  media_of(first)->play();
  // Playback was started on the media player and not through the widget, so the slot follows the
  // engine's playing state and not just the veil or a tap.
  EXPECT_FALSE(media_of(second)->playing());
}

// The tap area leaves a band free at the top and at the bottom, so that taps on the controls there
// do not toggle playback.
TEST_F(OfflineVideoPlayerTest, TapsTogglePlayAndFlashUntilTheyStopForAMoment) {
  OfflineVideoPlayer* p = open(chapter(1), {.autoPlay = true});
  ASSERT_NE(p->tapArea(), nullptr);
  EXPECT_EQ(p->tapArea()->geometry().top(), OfflineVideoPlayer::kTopBand);
  // QRect::bottom() is top + height - 1, so the 1 has to be taken off to get the free height below
  // the area.
  EXPECT_EQ(p->height() - p->tapArea()->geometry().bottom() - 1, OfflineVideoPlayer::kBottomBand);
  QTest::mouseClick(p->tapArea(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_FALSE(media_of(p)->playing());
  EXPECT_NE(p->flashCircle(), nullptr);
  clock.clock.advance(400ms);
  QTest::mouseClick(p->tapArea(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(media_of(p)->playing());
  clock.clock.advance(400ms);  // the second tap restarted the flash's time
  EXPECT_NE(p->flashCircle(), nullptr);
  // 650 ms after the second tap the flash is gone. It was still there 800 ms after the first one,
  // which shows that each tap starts its time again.
  clock.clock.advance(250ms);
  EXPECT_EQ(p->flashCircle(), nullptr);
}

// Drawing mode pauses the video and swaps the tap area for a drawing layer, so a stroke does not
// toggle playback. The strokes live in the player's own controller, which is why they survive
// leaving the mode and coming back.
TEST_F(OfflineVideoPlayerTest, DrawingPausesTakesTheTapsAndKeepsItsStrokes) {
  int done = 0;
  // Designated initializers must follow the order in which Options declares its members.
  OfflineVideoPlayer* p = open(chapter(1), {.onChapterDone = [&] { ++done; }, .autoPlay = true});
  EXPECT_EQ(p->findChild<QWidget*>("videoUndo")->isVisibleTo(p), false);
  p->setDrawing(true);
  EXPECT_FALSE(media_of(p)->playing());
  EXPECT_EQ(p->tapArea(), nullptr);
  ASSERT_NE(p->drawingLayer(), nullptr);
  ASSERT_NE(p->annotationToolbar(), nullptr);
  EXPECT_TRUE(p->annotationToolbar()->isVisibleTo(p));
  // The layer draws into the player's controller and not one of its own; the strokes and the
  // toolbar choices below depend on that.
  EXPECT_EQ(p->drawingLayer()->controller(), &p->annotationController());
  EXPECT_EQ(p->findChild<QWidget*>("videoDrawToggle")->toolTip(), "ड्रॉइंग बंद");
  EXPECT_TRUE(p->findChild<QWidget*>("videoUndo")->isVisibleTo(p));

  p->annotationController().startStroke({10, 10});
  p->annotationController().extendStroke({60, 60});
  p->annotationController().endStroke();
  p->setDrawing(false);
  EXPECT_FALSE(media_of(p)->playing());  // turning drawing off does not resume
  p->setDrawing(true);
  EXPECT_EQ(p->annotationController().strokeCount(), 1);

  // The annotation strip sets the controller's tool, colour and width.
  QTest::mouseClick(p->annotationToolbar()->toolCells()[3], Qt::LeftButton);
  // The cells are addressed by their place in the strip, so reordering the tools, colours or
  // widths changes what these clicks choose.
  EXPECT_EQ(p->annotationController().tool(), WhiteboardTool::eraser);
  QTest::mouseClick(p->annotationToolbar()->colorCells()[2], Qt::LeftButton);
  EXPECT_EQ(p->annotationController().color(), WhiteboardInk::blue);
  QTest::mouseClick(p->annotationToolbar()->widthCells()[5], Qt::LeftButton);
  EXPECT_EQ(p->annotationController().width(), 40.0);
  QTest::mouseClick(p->findChild<QWidget*>("videoDone"), Qt::LeftButton);
  EXPECT_EQ(done, 1);
}

// A button without a callback is not created at all, rather than hidden or disabled, so
// findChild() returns null for it.
TEST_F(OfflineVideoPlayerTest, ShowsChapterButtonsOnlyForTheCallbacksGiven) {
  OfflineVideoPlayer* bare = open(chapter(1));
  for (const char* name : {"videoPrevious", "videoNext", "videoDone"}) {
    EXPECT_EQ(bare->findChild<QWidget*>(name), nullptr) << name;
  }
  int previous = 0;
  int next = 0;
  OfflineVideoPlayer* wired =
      open(chapter(1), {.onNextChapter = [&] { ++next; }, .onPreviousChapter = [&] { ++previous; }});
  QTest::mouseClick(wired->findChild<QWidget*>("videoPrevious"), Qt::LeftButton);
  QTest::mouseClick(wired->findChild<QWidget*>("videoNext"), Qt::LeftButton);
  // Both counters are checked after both clicks, so two swapped callbacks with one click each
  // would still pass; what this rules out is a button that does nothing or fires twice.
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(next, 1);
}

// Changing the chapter keeps the widget, its media player and the chosen speed, and reads the
// stored part of the new chapter.
TEST_F(OfflineVideoPlayerTest, AnotherChapterOpensItsStoredPartWithTheSamePlayer) {
  const ChapterContent a = chapter(2, "A");
  const ChapterContent b = chapter(3, "B");
  ResumeStore::saveVideoPartIndex(b.id(), 2);
  OfflineVideoPlayer* p = open(a);
  p->setSpeed(1.25);
  FakeMediaPlayer* m = media_of(p);
  p->setChapter(a);
  // Setting the chapter already shown opens nothing, so a repeated call does not interrupt
  // playback.
  EXPECT_EQ(m->opened.size(), 1);
  p->setChapter(b);
  EXPECT_EQ(media_of(p), m);
  EXPECT_EQ(p->partIndex(), 2);
  EXPECT_EQ(m->path(), b.videoParts[2]);
  EXPECT_EQ(m->rate(), 1.25);
}

// A resumeKey takes the place of the chapter id in the store; nothing may be written under the id
// as well.
TEST_F(OfflineVideoPlayerTest, KeepsItsResumePointUnderTheKeyGiven) {
  const ChapterContent ch = chapter(1);
  OfflineVideoPlayer* p = open(ch, {.autoPlay = true, .resumeKey = QString("/videos/manual.mp4")});
  clock.clock.advance(3000ms);
  EXPECT_GT(ResumeStore::videoPos("/videos/manual.mp4"), 0);
  EXPECT_FALSE(settings().contains("playback_pos_" + ch.id()));
  close(p);
}

}  // namespace
