// The runtime controller on a fake media engine and a fake clock: loads, commands, the clip-end steps,
// resume points and the providers of its state.
#include "runtime_fixture.h"

#include "core/logging/app_logger.h"
#include "features/chapter_player/runtime/services/chapter_resume_service.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace {

using namespace runtime_test;

// Drives the chapter runtime from load to clip end and checks what each command leaves in the
// state, in the fake engine's list of opened clips and in the stored resume point. A typical test
// loads a built package, calls play, then moves the fake clock; the player's reports carry
// position, word and sentence forward. The clip length given to the load decides what can happen:
// 60 seconds keeps a clip's end out of reach, while the default 0.9 puts it where the last word
// ends. Checks on the player need a play first, as loading makes none.
class ChapterRuntimeControllerTest : public RuntimeFixture {};

TEST_F(ChapterRuntimeControllerTest, PlayDoesNothingBeforeOrDuringALoadAndALoadLeavesItStopped) {
  await(runtime().play());
  EXPECT_EQ(status(), RuntimePlayback::idle);
  EXPECT_TRUE(media->players.isEmpty());

  const QString path = writePackage(ChapterPackageBuilder());
  // The call sets the loading flag before it first suspends, so the task can be held here while
  // commands are sent. It is awaited only after them.
  QCoro::Task<bool> load = runtime().loadChapter(path);
  ASSERT_TRUE(state().package->loading);
  await(runtime().play());
  await(runtime().next());
  await(runtime().restart());
  EXPECT_TRUE(media->players.isEmpty());
  ASSERT_TRUE(await(std::move(load)));

  EXPECT_EQ(status(), RuntimePlayback::stopped);
  EXPECT_FALSE(state().package->loading);
  EXPECT_EQ(state().package->package->metadata().chapter, "Light");
  EXPECT_EQ(state().timeline->sentenceId, "s1");
  EXPECT_EQ(state().timeline->wordId, "s1w1");
  EXPECT_EQ(state().timeline->sentenceCount, 2);
  // The load already places the highlight: one rectangle for each of the three words of s1, though
  // no voice has played.
  EXPECT_EQ(state().highlight->sentenceRects.size(), 3);
  // The voice does not start by itself.
  EXPECT_TRUE(media->players.isEmpty());
}

TEST_F(ChapterRuntimeControllerTest, AFailedLoadShowsItsErrorAndLeavesNothingToPlay) {
  EXPECT_FALSE(await(runtime().loadChapter(QString())));
  EXPECT_EQ(state().package->error, "Package file not found: ");
  EXPECT_EQ(state().package->package, nullptr);
  EXPECT_EQ(status(), RuntimePlayback::error);
  // Without a package these commands neither make a player nor replace the error status with
  // another one.
  await(runtime().play());
  await(runtime().next());
  await(runtime().restart());
  EXPECT_TRUE(media->players.isEmpty());
  EXPECT_EQ(status(), RuntimePlayback::error);
}

TEST_F(ChapterRuntimeControllerTest, NextAndPreviousStopAtTheEndsWithoutWrapping) {
  loadPackage(ChapterPackageBuilder(ChapterPackageBuilder::Options{.sentences = 3}), 60);
  // The first sentence is already current, so there is nothing to step back to and no player is
  // made.
  await(runtime().previous());
  EXPECT_TRUE(media->players.isEmpty());
  await(runtime().play());
  ASSERT_NE(player(), nullptr);
  await(runtime().next());
  await(runtime().next());
  EXPECT_EQ(index(), 2);
  await(runtime().next());
  EXPECT_EQ(index(), 2);
  await(runtime().previous());
  await(runtime().previous());
  await(runtime().previous());
  EXPECT_EQ(index(), 0);
  // Play and six moves give only five entries: the third next and the third previous are at an
  // end, and there they do not open the current clip again.
  EXPECT_EQ(player()->opened, (QStringList{clipOf(0), clipOf(1), clipOf(2), clipOf(1), clipOf(0)}));
  EXPECT_EQ(status(), RuntimePlayback::playing);
  // Playing while playing starts the current sentence again.
  await(runtime().play());
  EXPECT_EQ(player()->opened.size(), 6);
  EXPECT_EQ(player()->opened.last(), clipOf(0));
}

TEST_F(ChapterRuntimeControllerTest, PauseResumesTheSameClipAndStopReturnsToItsStart) {
  loadPackage(ChapterPackageBuilder(), 60);
  await(runtime().play());
  advance(400ms);
  await(runtime().pause());
  EXPECT_EQ(status(), RuntimePlayback::paused);
  EXPECT_FALSE(player()->playing());
  // A report of the media player while it is not playing moves nothing.
  emit player()->positionChanged(0.95);
  // The position stays at the 400 ms that had been played when the pause came.
  EXPECT_EQ(state().playback->positionInClip, 400ms);
  await(runtime().play());
  EXPECT_EQ(status(), RuntimePlayback::playing);
  // Still one entry: going on after a pause uses the clip that is already open, unlike play while
  // playing, which opens it again.
  EXPECT_EQ(player()->opened.size(), 1);
  EXPECT_TRUE(player()->playing());
  await(runtime().stop());
  EXPECT_EQ(status(), RuntimePlayback::stopped);
  EXPECT_EQ(state().playback->positionInClip, 0ms);
  EXPECT_FALSE(player()->playing());
  // Stop stores the start of the clip, so a later load does not return to the 400 ms reached
  // before.
  EXPECT_EQ(ChapterResumeService::decode(storedResume().toString()).positionMs, 0);
}

TEST_F(ChapterRuntimeControllerTest, PauseWithNothingPlayingWritesTheResumePoint) {
  loadPackage(ChapterPackageBuilder());
  // Loading alone stores nothing, so the point found below comes from the pause.
  EXPECT_FALSE(storedResume().isValid());
  await(runtime().pause());
  EXPECT_EQ(status(), RuntimePlayback::paused);
  const QString text = storedResume().toString();
  // The whole text is compared, so the order of the keys and the lack of spaces count too.
  // lastOpen is in milliseconds, hence the division of the clock's microseconds by 1000; the fake
  // clock has not moved since the pause.
  EXPECT_EQ(text, QStringLiteral(R"({"sentenceIndex":0,"positionMs":0,"page":1,"wordId":"s1w1","lastOpen":%1})")
                      .arg(clock.clock.nowMicros() / 1000));
}

TEST_F(ChapterRuntimeControllerTest, TheLastSentencesEndStopsAndRemovesTheResumePoint) {
  lumora::test::LogCapture logs(AppLogger::instance());
  loadPackage(ChapterPackageBuilder());
  await(runtime().play());
  // Clips last 900 ms here, so 950 ms is past the end of the first one and the second is playing.
  advance(950ms);
  EXPECT_EQ(index(), 1);
  EXPECT_EQ(status(), RuntimePlayback::playing);
  // Saves went on while it played.
  EXPECT_TRUE(storedResume().isValid());
  advance(1000ms);
  EXPECT_EQ(status(), RuntimePlayback::stopped);
  // A finished chapter keeps no point, so its next load starts from the beginning.
  EXPECT_FALSE(storedResume().isValid());
  EXPECT_TRUE(logs.contains("Chapter finished"));
  EXPECT_TRUE(logs.contains("Voice Finished: s2"));
}

TEST_F(ChapterRuntimeControllerTest, BothEndSignalsOfAClipMoveOnOneSentence) {
  // Each clip ends just where its last word does: the last word's end and the engine's end of the clip
  // come in one report.
  loadPackage(ChapterPackageBuilder(ChapterPackageBuilder::Options{.sentences = 4}), 0.9);
  await(runtime().play());
  advance(900ms);
  // If each of the two signals counted, the index would be 2 here and a third clip would have been
  // opened.
  EXPECT_EQ(index(), 1);
  EXPECT_EQ(player()->opened, (QStringList{clipOf(0), clipOf(1)}));
  // A clip that ends without reaching its last word's end moves on by the engine's signal alone.
  media->durations.insert(clipOf(2), 0.85);
  // This advance ends clip 1. The shortened clip 2 plays during the next one, where its 850 ms are
  // over before the last word's end at 900 ms.
  advance(900ms);
  EXPECT_EQ(index(), 2);
  advance(900ms);
  EXPECT_EQ(index(), 3);
  EXPECT_EQ(player()->opened, (QStringList{clipOf(0), clipOf(1), clipOf(2), clipOf(3)}));
}

TEST_F(ChapterRuntimeControllerTest, AClipThatDoesNotStartIsAnErrorThatPlayTriesAgain) {
  lumora::test::LogCapture logs(AppLogger::instance());
  loadPackage(ChapterPackageBuilder(), 60);
  media->openErrors.insert(clipOf(0), "no decoder");
  await(runtime().play());
  EXPECT_EQ(status(), RuntimePlayback::error);
  // The failed sentence stays the current one, which is what lets the next play try the same clip
  // again.
  EXPECT_EQ(index(), 0);
  EXPECT_TRUE(logs.contains("Voice play failed"));
  media->openErrors.clear();
  await(runtime().play());
  EXPECT_EQ(status(), RuntimePlayback::playing);

  // A clip that is not on disk is not even offered to the engine.
  QFile::remove(clipOf(1));
  const qsizetype opened = player()->opened.size();
  // The file was removed after the load, so its absence has to be noticed when the clip is about
  // to start.
  await(runtime().next());
  EXPECT_EQ(status(), RuntimePlayback::error);
  EXPECT_EQ(player()->opened.size(), opened);
  EXPECT_TRUE(logs.contains("Voice clip missing: " + clipOf(1)));
}

TEST_F(ChapterRuntimeControllerTest, PlayStartsASentenceAtItsFirstWord) {
  ChapterPackageBuilder builder;
  builder.json("voice/timing/s1.json")["words"][0]["start_ms"] = 250;
  loadPackage(builder, 60);
  await(runtime().play());
  // The player is sought in seconds while timings and state use milliseconds: 250 becomes 0.25.
  EXPECT_EQ(player()->seeks, (QList<double>{0.25}));
  EXPECT_EQ(state().playback->positionInClip, 250ms);
  // A sentence whose first word starts at 0 is not sought.
  await(runtime().next());
  EXPECT_EQ(player()->seeks.size(), 1);
}

TEST_F(ChapterRuntimeControllerTest, AResumePointPlacesTheFirstHighlightOnly) {
  ChapterPackageBuilder builder(ChapterPackageBuilder::Options{.sentences = 3});
  const QString path = writePackage(builder);
  // This first load is only there to learn the package's hash, which is part of the key its resume
  // point is stored under.
  ASSERT_TRUE(await(runtime().loadChapter(path)));
  const QString sha = state().package->package->sha256();
  // Fractions are cut, not rounded: 2.9 gives sentence 2 and 650.7 gives 650 ms. Words last 300 ms
  // each, so 450 falls in the second word and 650 in the third.
  const struct {
    const char* stored;
    int index;
    qint64 position;
    std::optional<QString> word;
  } cases[] = {
      {R"({"sentenceIndex":1,"positionMs":450,"page":1,"wordId":"s2w2","lastOpen":5})", 1, 450, "s2w2"},
      {R"({"sentenceIndex":2.9,"positionMs":650.7})", 2, 650, "s3w3"},
      // An index this package does not have starts from the beginning, position included.
      {R"({"sentenceIndex":3,"positionMs":450})", 0, 0, "s1w1"},
      {R"({"sentenceIndex":-1,"positionMs":450})", 0, 0, "s1w1"},
      {R"(not json)", 0, 0, "s1w1"},
      {R"({"sentenceIndex":"1"})", 0, 0, "s1w1"},
  };
  for (const auto& c : cases) {
    // Closing writes the open chapter's own point: the one to test is put after it.
    await(runtime().unloadChapter());
    kit::BoxStore::instance().box("settings").put("chapterpkg_resume_" + sha, QString::fromUtf8(c.stored));
    ASSERT_TRUE(await(runtime().loadChapter(path))) << c.stored;
    EXPECT_EQ(index(), c.index) << c.stored;
    EXPECT_EQ(state().playback->positionInClip.count(), c.position) << c.stored;
    // The word follows from the position: the second case stores no wordId and still arrives at
    // s3w3.
    EXPECT_EQ(state().timeline->wordId, c.word) << c.stored;
    EXPECT_EQ(status(), RuntimePlayback::stopped) << c.stored;
  }
}

TEST_F(ChapterRuntimeControllerTest, StoredResumeTextsReadWithTheirDefaults) {
  lumora::test::LogCapture logs(AppLogger::instance());
  ChapterResumeService service;
  kit::Box& box = kit::BoxStore::instance().box("settings");
  // The service needs only a hash as its key, so no package has to exist for this one.
  const QString sha = QStringLiteral("c").repeated(64);
  box.put(ChapterResumeService::_key(sha), QStringLiteral(R"({"sentenceIndex":4,"positionMs":1200.9})"));
  auto point = service.load(sha);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->page, 1);
  EXPECT_EQ(point->positionMs, 1200);
  EXPECT_EQ(point->wordId, std::nullopt);
  EXPECT_EQ(point->lastOpen.toMSecsSinceEpoch(), 0);
  EXPECT_TRUE(logs.contains("Resume: sentence 4, page 1"));
  // A null wordId counts as absent, while the number 7 below makes the whole point unreadable.
  box.put(ChapterResumeService::_key(sha), QStringLiteral(R"({"page":3.7,"wordId":null})"));
  EXPECT_EQ(service.load(sha)->page, 3);
  // One bad part rejects the whole point instead of falling back to a default: an array in place
  // of the object, text for the page, a number for the word, and a position far beyond a 64-bit
  // integer.
  for (const char* bad : {R"([1,2])", R"({"page":"2"})", R"({"wordId":7})", R"({"positionMs":1e300})"}) {
    box.put(ChapterResumeService::_key(sha), QString::fromUtf8(bad));
    EXPECT_EQ(service.load(sha), std::nullopt) << bad;
  }
  EXPECT_TRUE(logs.contains("Resume load failed"));
  EXPECT_EQ(service.load(QStringLiteral("d").repeated(64)), std::nullopt);

  const ChapterResumeState saved{.sentenceIndex = 2, .positionMs = 75, .page = 4, .wordId = "w9",
                                 .lastOpen = QDateTime::fromMSecsSinceEpoch(1234)};
  service.save(sha, saved);
  EXPECT_EQ(service.load(sha), saved);
  service.clear(sha);
  EXPECT_FALSE(box.contains(ChapterResumeService::_key(sha)));
}

TEST_F(ChapterRuntimeControllerTest, ASecondChapterSavesTheFirstsPointAndResetsTheSpeed) {
  await(runtime().setSpeed(1.1));
  // With no chapter loaded the state keeps the asked value as it is. Once a clip plays, 1.6 below
  // is moved to the supported 1.5.
  EXPECT_EQ(state().playback->speed, 1.1);

  loadPackage(ChapterPackageBuilder(), 60);
  EXPECT_EQ(state().playback->speed, 1.0);
  const QString first = state().package->package->sha256();
  await(runtime().play());
  await(runtime().setSpeed(1.6));
  EXPECT_EQ(state().playback->speed, 1.5);
  EXPECT_EQ(player()->rate(), 1.5);
  advance(500ms);
  // A QPointer becomes null when its object is deleted, so it can show below that the first
  // chapter's player is gone; a plain pointer would dangle.
  QPointer<FakeMediaPlayer> firstPlayer = player();

  loadPackage(ChapterPackageBuilder(), 60);
  // Resume points are kept by hash, so the two packages must differ for the first one's point to
  // be told apart.
  EXPECT_NE(state().package->package->sha256(), first);
  EXPECT_EQ(state().playback->speed, 1.0);
  EXPECT_EQ(status(), RuntimePlayback::stopped);
  EXPECT_TRUE(firstPlayer.isNull());
  const auto point = ChapterResumeService().load(first);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->sentenceIndex, 0);
  // 500 ms at 1.5x.
  EXPECT_EQ(point->positionMs, 750);
  // 750 ms lies in the third word, which runs from 600 to 900 ms.
  EXPECT_EQ(point->wordId, "s1w3");
}

TEST_F(ChapterRuntimeControllerTest, ResumePointsAreWrittenEveryThreeSecondsOfPlay) {
  // One long sentence: 30 words of 300 ms.
  loadPackage(ChapterPackageBuilder(ChapterPackageBuilder::Options{.sentences = 1, .wordsPerSentence = 30}), 60);
  await(runtime().play());
  // Reads the store again on each call, so it gives what was last written and not the position now
  // playing.
  const auto savedAt = [&] { return ChapterResumeService::decode(storedResume().toString()).positionMs; };
  advance(100ms);
  EXPECT_EQ(savedAt(), 100);  // the first report after the start
  advance(2800ms);
  EXPECT_EQ(savedAt(), 100);
  // Now at 3100 ms, exactly 3000 ms after the save at 100: the limit itself is enough to save.
  advance(200ms);
  EXPECT_EQ(savedAt(), 3100);
  // The wait counts from the last save: 6000 ms is only 2900 after 3100, so nothing is written
  // until 6100.
  advance(2900ms);
  EXPECT_EQ(savedAt(), 3100);
  advance(100ms);
  EXPECT_EQ(savedAt(), 6100);
}

TEST_F(ChapterRuntimeControllerTest, EachPartProviderWakesOnlyWhenItsPartIsReplaced) {
  loadPackage(ChapterPackageBuilder(), 60);
  int package = 0, playback = 0, timeline = 0, highlight = 0, whole = 0;
  kit::subscribe(container.get(), &read(packageStateProvider), [&] { ++package; });
  kit::subscribe(container.get(), &read(playbackStateProvider), [&] { ++playback; });
  kit::subscribe(container.get(), &read(timelineStateProvider), [&] { ++timeline; });
  kit::subscribe(container.get(), &read(highlightStateProvider), [&] { ++highlight; });
  kit::subscribe(container.get(), &read(runtimeStateProvider), [&] { ++whole; });
  await(runtime().play());
  EXPECT_EQ(playback, 1);
  advance(100ms);  // the first word, as placed by the load
  // Taken after the first report, so the test does not depend on whether starting the voice
  // replaces the highlight; only later changes count.
  const int highlightAtFirstWord = highlight;
  advance(100ms);  // still the first word
  EXPECT_EQ(highlight, highlightAtFirstWord);
  // One change for play and one for each of the two reports.
  EXPECT_EQ(playback, 3);
  EXPECT_EQ(timeline, 2);
  // A report replaces playback and timeline together, so the whole state wakes once for both: 3
  // times, not 5.
  EXPECT_EQ(whole, 3);
  EXPECT_EQ(package, 0);
  advance(100ms);  // the second word
  // The second word starts at 300 ms, and only such a change of word gives a new highlight.
  EXPECT_EQ(highlight, highlightAtFirstWord + 1);
  EXPECT_EQ(read(highlightStateProvider).state(), state().highlight);
  EXPECT_EQ(read(runtimeStateProvider).state().playback, state().playback);
}

}  // namespace
