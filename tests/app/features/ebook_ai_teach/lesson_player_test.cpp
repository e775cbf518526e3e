/*
 * Drives the lesson player through whole lessons on a fake clock and a fake media engine, so gaps,
 * timeouts and resume delays can be checked to the millisecond without real waiting. A test builds
 * a pack on disk, wraps it in a player, starts it and moves the clock on; the notifications are
 * recorded with their time along the way. The stored resume beat lives in a box shared by players,
 * so tests that loop over cases clear it or set it in each round.
 */
#include "features/ebook_ai_teach/presentation/lesson_player.h"

#include "core/logging/app_logger.h"
#include "core/stats/watch_time.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "support/app_test_device.h"
#include "support/fake_media_engine.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUuid>

#include <memory>

namespace {

using namespace std::chrono_literals;
using lumora::test::FakeMediaEngine;
using lumora::test::FakeMediaPlayer;

const QString kSkipped = QStringLiteral("[EbookLesson] Pack audio playback failed — skipping this beat");

// A player on the fake clock and the fake media engine; every notification is noted with its time.
class LessonPlayerTest : public lumora::test::BoxesFixture {
 protected:
  // A snapshot taken inside the notification, so it shows what a listener would see at that
  // moment.
  struct Tick {
    qint64 at;  // ms since the test began
    int index;
    bool playing;
  };

  void SetUp() override {
    BoxesFixture::SetUp();
    // Tasks already running are not this test's; `TearDown` compares against this number.
    m_baseline = kit::TaskScope::runningInAnyScope();
    m_start = clock.clock.nowMicros() / 1000;
  }
  void TearDown() override {
    // The order matters: the player goes first, then the event loop runs what its destruction
    // queued, and only then can the count of background tasks settle. The base fixture is torn
    // down last.
    m_player.reset();
    lumora::test::drainEvents();
    EXPECT_TRUE(lumora::test::settleBackgroundWork(m_baseline));
    BoxesFixture::TearDown();
  }

  // A pack whose segments are given as JSON objects; `voiced` names the audio files that exist.
  LessonPack pack(const QStringList& segments, const QStringList& voiced = {}) {
    // Each call makes a new folder and points `m_folder` at it, so `file` refers to the pack built
    // last.
    m_folder = lumora::test::freshDir("packs/" + QUuid::createUuid().toString(QUuid::Id128) + "/ai_pack");
    QFile script(m_folder + "/teacher_script.json");
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("{\"segments\": [" + segments.join(",") + "]}").toUtf8());
    script.close();
    if (!voiced.isEmpty()) QDir().mkpath(m_folder + "/audio");
    for (const QString& name : voiced) {
      QFile f(m_folder + "/audio/" + name);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("mp3");
    }
    std::optional<LessonPack> p = LessonPack::load(m_folder);
    EXPECT_TRUE(p);
    return *p;
  }
  // `n` explain beats, each voiced by its file.
  LessonPack voicedPack(int n, double seconds) {
    QStringList segments;
    QStringList files;
    for (int i = 1; i <= n; ++i) {
      segments << QString("{\"concept\": \"C%1\", \"say\": \"say %1\"}").arg(i);
      files << LessonPack::audioFileName(i, BeatKind::explain);
    }
    LessonPack p = pack(segments, files);
    // Must come after `pack`, because `file` builds its paths from the folder that `pack` has just
    // set.
    for (int i = 1; i <= n; ++i) media.durations.insert(file(i), seconds);
    return p;
  }
  LessonPack silentPack(int n) {
    QStringList segments;
    for (int i = 1; i <= n; ++i) segments << QString("{\"concept\": \"C%1\", \"say\": \"say %1\"}").arg(i);
    return pack(segments);
  }
  // `position` counts from 1 as the file names do, while the player's index counts from 0:
  // `file(4)` voices the beat at index 3.
  QString file(int position) const {
    return m_folder + "/audio/" + LessonPack::audioFileName(position, BeatKind::explain);
  }

  // Each case of a table starts at the first beat, not where the case before it stopped.
  void forgetResumeBeats() { kit::BoxStore::instance().box("ai_content").clear(); }

  LessonPlayer& make(LessonPack p, const QString& pdf = "D:\\Books\\Class 8\\ch1.pdf") {
    // The new player is built before the old one is destroyed. Listening starts after
    // construction, and `ticks` is not cleared here, so a test with several players clears it
    // itself.
    m_player = std::make_unique<LessonPlayer>(std::move(p), pdf, &media);
    QObject::connect(m_player.get(), &kit::NotifierBase::changed, [this] {
      ticks.append({now(), m_player->index(), m_player->playing()});
    });
    return *m_player;
  }
  // Does not wait for the lesson. `play` runs until its first suspension before this returns, so a
  // voiced first beat is already opened on the next line.
  void start() { kit::detached(m_player->play(), "test"); }
  void act(QCoro::Task<> task) { lumora::test::await(std::move(task)); }

  qint64 now() const { return clock.clock.nowMicros() / 1000 - m_start; }
  // Moves the clock on `by`, `step` at a time, letting woken coroutines run after each step.
  void run(std::chrono::milliseconds by, std::chrono::milliseconds step = 1ms) {
    // Timers can fire only at the end of a step, so the step is the precision of the recorded
    // times. Tests use 1 ms where the moment counts and larger steps for long stretches.
    for (auto done = 0ms; done < by; done += step) {
      clock.clock.advance(step);
      lumora::test::drainEvents(3);
    }
  }
  // Null until the first voiced beat needs a media player.
  FakeMediaPlayer* fake() const { return media.last(); }
  QStringList opened() const { return fake() ? fake()->opened : QStringList(); }
  // The default key is the PDF path of `make` without its drive letter.
  QVariant stored(const QString& key = "ebook_beat_v1_\\Books\\Class 8\\ch1.pdf") const {
    return kit::BoxStore::instance().box("ai_content").get(key);
  }
  // Finds the earliest record of a beat, so records of a previous case must be cleared first.
  std::optional<Tick> firstAt(int index) const {
    for (const Tick& t : ticks)
      if (t.index == index) return t;
    return std::nullopt;
  }

  // Members are destroyed in reverse order: the lesson player goes before the engine it points to,
  // and the clock outlives both.
  kit::ScopedFakeClock clock;
  FakeMediaEngine media;
  QList<Tick> ticks;
  lumora::test::LogCapture log{AppLogger::instance()};
  std::unique_ptr<LessonPlayer> m_player;

 private:
  QString m_folder;
  qint64 m_start = 0;
  int m_baseline = 0;
};

TEST_F(LessonPlayerTest, WalksASilentPack350msApartAndKeepsTheLastBeat) {
  LessonPlayer& p = make(silentPack(3));
  start();
  run(1200ms);
  // A silent beat lasts 350 ms, and the last one does too: the end comes at 3 × 350 = 1050 ms,
  // with the index still at 2.
  const QList<std::tuple<qint64, int, bool>> expected{
      {0, 0, true}, {0, 0, true}, {350, 1, true}, {700, 2, true}, {1050, 2, false}};
  QList<std::tuple<qint64, int, bool>> seen;
  for (const Tick& t : ticks) seen.append({t.at, t.index, t.playing});
  EXPECT_EQ(seen, expected);  // the start, then each beat, then the end
  EXPECT_TRUE(p.consumeFinished());
  // Reading the finished flag clears it, so the end is reported once per run.
  EXPECT_FALSE(p.consumeFinished());
  EXPECT_EQ(stored(), QVariant::fromValue<qint64>(2));
  EXPECT_EQ(media.players.size(), 0);  // nothing to play, no media player made

  // Once more after the end: the last beat again, and the end again.
  ticks.clear();
  start();
  start();  // playing already: nothing
  run(400ms);
  // One start, one beat and one end. A second run begun by the repeated `start` would have added
  // records.
  ASSERT_EQ(ticks.size(), 3);
  EXPECT_EQ(ticks[1].index, 2);
  EXPECT_EQ(ticks[2].at - ticks[1].at, 350);
  EXPECT_FALSE(p.playing());
  EXPECT_TRUE(p.consumeFinished());
}

TEST_F(LessonPlayerTest, PausesAfterAVoicedBeatByItsSpeedAndAfterASilentOneAlike) {
  // The gap after a voiced beat is 700 ms divided by the speed and rounded: 700 / 0.75 = 933.3
  // gives 933, and 700 / 0.9 = 777.8 gives 778. Silent beats keep their 350 ms at each speed, as
  // the checks below show.
  const std::vector<std::pair<double, qint64>> speeds{
      {0.75, 933}, {0.9, 778}, {1.1, 636}, {1.5, 467}, {2.0, 350}};
  for (const auto& [speed, gap] : speeds) {
    SCOPED_TRACE(speed);
    // book A (silent), explain A (voiced), book B (silent), explain B (voiced)
    LessonPack lesson = pack({R"({"concept": "A", "source_text": "a", "say": "x"})",
                              R"({"concept": "B", "source_text": "b", "say": "y"})"},
                             {"concept_01.mp3", "concept_02.mp3"});
    media.durations.insert(file(1), 0.5);
    media.durations.insert(file(2), 0.5);
    ticks.clear();
    forgetResumeBeats();
    LessonPlayer& p = make(std::move(lesson));
    p.setSpeed(speed);
    start();
    // Gets past the silent first beat, because the media player to listen to does not exist before
    // the first voiced one.
    run(350ms);
    ASSERT_NE(fake(), nullptr);
    QList<qint64> completions;
    QObject::connect(fake(), &engine::MediaPlayer::completedChanged, [&](bool done) {
      if (done) completions.append(now());
    });
    run(8000ms, 1ms);
    ASSERT_EQ(completions.size(), 2);
    EXPECT_EQ(fake()->rate(), speed);
    EXPECT_EQ(firstAt(1)->at - firstAt(0)->at, 350);
    EXPECT_EQ(firstAt(2)->at - completions[0], gap);
    EXPECT_EQ(firstAt(3)->at - firstAt(2)->at, 350);
    // The gap also follows the last voiced beat, before the lesson reports its end.
    EXPECT_EQ(ticks.last().at - completions[1], gap);
    EXPECT_FALSE(ticks.last().playing);
    m_player.reset();
  }
}

// The seeks fall at 100, 200 and 300 ms, and each restarts a 280 ms wait. Playback therefore
// resumes once, at 580 ms, and the beats passed over are never opened.
TEST_F(LessonPlayerTest, RapidSeeksWhilePlayingResumeOnceAtTheLastBeat) {
  LessonPlayer& p = make(voicedPack(5, 5.0));
  start();
  ASSERT_EQ(opened(), QStringList{file(1)});
  run(100ms);
  p.seekTo(1);
  run(100ms);
  p.seekTo(2);
  run(100ms);
  p.next();
  EXPECT_EQ(p.index(), 3);
  EXPECT_TRUE(p.playing());
  EXPECT_TRUE(p.recentlySeeked());
  EXPECT_EQ(stored(), QVariant::fromValue<qint64>(3));
  run(279ms);
  EXPECT_EQ(opened(), QStringList{file(1)});
  run(1ms);
  EXPECT_EQ(opened(), QStringList({file(1), file(4)}));
  run(2000ms, 10ms);
  EXPECT_EQ(opened(), QStringList({file(1), file(4)}));
  EXPECT_TRUE(p.recentlySeeked());  // 2.28 s after the last seek
  // Brings the time since the last seek to 2.58 s, by when the flag has dropped.
  run(300ms, 10ms);
  EXPECT_FALSE(p.recentlySeeked());
  EXPECT_FALSE(log.contains("[EbookLesson]"));  // the cut-short beat is no failure
}

TEST_F(LessonPlayerTest, APauseRightAfterASeekResumesNothing) {
  LessonPlayer& p = make(voicedPack(5, 5.0));
  start();
  p.seekTo(2);
  // Stops inside the 280 ms wait, so the pause has to cancel a resume that is still pending.
  run(100ms);
  p.pause();
  run(1000ms, 10ms);
  EXPECT_EQ(opened(), QStringList{file(1)});
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(fake()->playing());
  EXPECT_EQ(p.index(), 2);
}

TEST_F(LessonPlayerTest, StepsStayInsideTheLesson) {
  LessonPlayer& p = make(voicedPack(3, 1.0));
  p.previous();
  EXPECT_EQ(p.index(), 0);
  p.seekTo(99);
  EXPECT_EQ(p.index(), 2);
  p.next();
  EXPECT_EQ(p.index(), 2);
  EXPECT_EQ(p.current().text, "say 3");
  // Playing at the last beat, Next plays it again from its start.
  start();
  p.next();
  // Longer than the 280 ms wait after a step, so the replay has begun.
  run(300ms);
  EXPECT_EQ(opened(), QStringList({file(3), file(3)}));
}

TEST_F(LessonPlayerTest, StartsAtTheStoredBeatOnlyWhenItIsAWholeNumberInsideTheLesson) {
  const QString key = "ebook_beat_v1_\\Books\\Class 8\\ch1.pdf";
  // With ten beats the valid range is 0 to 9. Text, negative, fractional and too large values all
  // fall back to 0, while 3.0 is accepted because it is whole.
  const std::vector<std::pair<QVariant, int>> cases{{12, 0}, {QString("3"), 0}, {-1, 0}, {2.5, 0},
                                                    {9, 9},  {3.0, 3}};
  const LessonPack lesson = silentPack(10);
  for (const auto& [value, index] : cases) {
    SCOPED_TRACE(value.toString().toStdString());
    // Stored before `make`, since the index is checked straight after construction.
    kit::BoxStore::instance().box("ai_content").put(key, value);
    EXPECT_EQ(make(lesson).index(), index);
  }
}

TEST_F(LessonPlayerTest, SharesTheResumeBeatAcrossDriveLetters) {
  const LessonPack lesson = silentPack(6);
  // The seek stores the beat although the lesson never played, and the key leaves out "C:", so the
  // same book under "E:" finds it.
  make(lesson, "C:\\x\\a.pdf").seekTo(4);
  EXPECT_EQ(stored("ebook_beat_v1_\\x\\a.pdf"), QVariant::fromValue<qint64>(4));
  LessonPlayer& other = make(lesson, "E:\\x\\a.pdf");
  EXPECT_EQ(other.index(), 4);

  other.restart();
  EXPECT_EQ(other.index(), 0);
  EXPECT_EQ(stored("ebook_beat_v1_\\x\\a.pdf"), QVariant::fromValue<qint64>(0));
  // A path without a drive letter is the key whole.
  make(lesson, "/media/usb/x/a.pdf").seekTo(2);
  EXPECT_EQ(stored("ebook_beat_v1_/media/usb/x/a.pdf"), QVariant::fromValue<qint64>(2));
}

TEST_F(LessonPlayerTest, SkipsABeatWhoseFileFailsWithoutTheGap) {
  struct Case {
    const char* name;
    std::function<void(FakeMediaEngine&, const QString&)> arrange;
    bool stall;  // paused by someone else as soon as it plays: it never ends
    qint64 skippedAt;
  };
  // The limits are 15 s for opening, and twice the duration plus 20 s for playing: 2 × 10 s + 20 s
  // = 40 s. Without a known duration the limit is 300 s.
  const std::vector<Case> cases{
      {"open refused", [](FakeMediaEngine& m, const QString& f) { m.openErrors.insert(f, "no such codec"); },
       false, 0},
      {"not playable", [](FakeMediaEngine& m, const QString& f) { m.playErrors.insert(f, "bad data"); },
       false, 0},
      {"never opens", [](FakeMediaEngine& m, const QString& f) { m.stalledOpens.insert(f); }, false, 15'000},
      {"never ends", [](FakeMediaEngine&, const QString&) {}, true, 2 * 10'000 + 20'000},
      {"never ends, no duration", [](FakeMediaEngine& m, const QString& f) { m.durations.insert(f, 0); },
       true, 300'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is shared by the cases, so faults arranged for the last one must not carry over.
    media.durations.clear();
    media.openErrors.clear();
    media.playErrors.clear();
    media.stalledOpens.clear();
    LessonPack lesson = voicedPack(2, 10.0);
    c.arrange(media, file(1));
    ticks.clear();
    log.entries.clear();
    forgetResumeBeats();
    make(std::move(lesson));
    const qint64 began = now();
    start();
    // Pauses the media player behind the lesson player's back, which still believes that it is
    // playing.
    if (c.stall) fake()->pause();
    // Large steps up to 100 ms before the expected skip, then 1 ms steps across it, so the exact
    // time is checked without hundreds of thousands of steps.
    if (c.skippedAt > 100) run(std::chrono::milliseconds(c.skippedAt - 100), 50ms);
    run(200ms);
    const std::optional<Tick> second = firstAt(1);
    ASSERT_TRUE(second);
    // Equality proves that no gap is added after a failed beat: a refused file moves on within the
    // same millisecond.
    EXPECT_EQ(second->at - began, c.skippedAt);
    EXPECT_EQ(opened().last(), file(2));
    ASSERT_TRUE(log.has(kit::LogLevel::Error, kSkipped));
    m_player.reset();
  }
}

TEST_F(LessonPlayerTest, DisposeDuringAVoicedBeatEndsEverything) {
  LessonPlayer& p = make(voicedPack(3, 5.0));
  start();
  run(1000ms, 10ms);
  // A QPointer turns null when its object is destroyed, which lets the release be observed without
  // touching a dead object.
  QPointer<FakeMediaPlayer> player = fake();
  ASSERT_TRUE(player);
  p.dispose();
  QSignalSpy later(&p, &kit::NotifierBase::changed);
  const qsizetype heard = ticks.size();
  run(2000ms, 10ms);
  EXPECT_TRUE(player.isNull());  // released, well within 5 s
  run(30'000ms, 100ms);
  EXPECT_EQ(ticks.size(), heard);
  EXPECT_EQ(later.count(), 0);
  EXPECT_EQ(media.players.size(), 1);
  EXPECT_EQ(p.index(), 0);
  // After disposal `play` still returns, but neither it nor a seek may notify or create another
  // media player.
  act(p.play());
  p.seekTo(2);
  EXPECT_EQ(later.count(), 0);
  EXPECT_EQ(media.players.size(), 1);
  EXPECT_FALSE(log.contains("[EbookLesson]"));
}

TEST_F(LessonPlayerTest, CountsWatchedTimeWhilePlaying) {
  // The clip is far longer than the test, so the lesson cannot end and stop the counting by
  // itself.
  LessonPlayer& p = make(voicedPack(1, 500.0));
  start();
  run(20'000ms, 100ms);
  // Time is added in whole 15 s ticks, so 20 s of playing count as 15.
  EXPECT_EQ(kit::BoxStore::instance().box("settings").get(WatchTime::kKey), QVariant::fromValue<qint64>(15));
  p.pause();
  run(15'000ms, 100ms);  // the tick at 30 s finds the lesson paused
  start();
  run(11'000ms, 100ms);  // the tick at 45 s counts
  EXPECT_EQ(kit::BoxStore::instance().box("settings").get(WatchTime::kKey), QVariant::fromValue<qint64>(30));
}

TEST_F(LessonPlayerTest, KeepsSpeedAndVolumeInRangeAndOnThePlayer) {
  LessonPlayer& p = make(voicedPack(2, 10.0));
  EXPECT_EQ(p.clipProgress(), 0.0);
  start();
  run(2500ms, 100ms);
  // Elapsed share of the clip: 2.5 s of 10 s at normal speed.
  EXPECT_NEAR(p.clipProgress(), 0.25, 0.001);
  // Speed is clamped to 0.5 to 2.0 and volume to 0 to 100. The kept value must reach the media
  // player at once, even in the middle of a beat.
  const std::vector<std::pair<double, double>> speeds{{3.0, 2.0}, {0.1, 0.5}, {1.25, 1.25}};
  for (const auto& [asked, kept] : speeds) {
    p.setSpeed(asked);
    EXPECT_EQ(p.speed(), kept);
    EXPECT_EQ(fake()->rate(), kept);
  }
  const std::vector<std::pair<int, int>> volumes{{150, 100}, {-3, 0}, {40, 40}};
  for (const auto& [asked, kept] : volumes) {
    p.setVolume(asked);
    EXPECT_EQ(p.volume(), kept);
    EXPECT_EQ(fake()->volume(), kept);
  }
}

}  // namespace
