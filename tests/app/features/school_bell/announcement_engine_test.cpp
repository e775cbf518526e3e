/*
 * Drives the announcement engine tick by tick against a set clock and checks what it speaks, which
 * events it records and what reaches the history. In all but the last test the periods come from a
 * callback; the last one reads the engine from its provider and lets it tick by itself. An
 * announced event leaves a `bell_fired_<date>_<id>` setting, and this stored state is what holds
 * back a repeat later in the day, even after a restart.
 */
#include "features/school_bell/data/announcement_engine.h"

#include "kit/box_store.h"

#include "bell_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

const QString kNinthOfMarch = QStringLiteral("2026-03-09");
const QString kOnlyPeriodText = QStringLiteral("आज का अंतिम कालांश प्रारम्भ हो चुका है।");
const QString kBreakOverText = QStringLiteral("अल्प विश्राम समाप्त हुआ। सभी विद्यार्थी अपनी-अपनी कक्षाओं में पहुँचें।");
const QString kSecondPeriodText = QStringLiteral("द्वितीय कालांश प्रारम्भ हो चुका है।");

class AnnouncementEngineTest : public BellFixture {
 protected:
  void SetUp() override {
    BellFixture::SetUp();
    // The engine is off by default, and a tick would then do nothing.
    settings().put("bell_engine_enabled", true);
  }
  // An engine over `periods` (every day the same), without periodic ticks.
  std::unique_ptr<AnnouncementEngine> engineOver(const QList<Period>* periods) {
    // The callback reads through the pointer, so an edit to the caller's list reaches a later
    // tick. The list must outlive the engine.
    return std::make_unique<AnnouncementEngine>(service(),
                                                [periods](const kit::LocalDateTime&) { return *periods; });
  }
  bool fired(const QString& id, const QString& day = kNinthOfMarch) {
    return settings().get("bell_fired_" + day + "_" + id).toBool();
  }
  // A new container drops what the providers held in memory. The stored settings and the fake
  // speech's list of calls carry over, so a test can count across the restart.
  void restartProgram() {
    container = std::make_unique<kit::ProviderContainer>(
        std::vector<kit::Override>{appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))});
  }
};

}  // namespace

// Both ends of the window count: 09:02:00 is 120 s late and still announced, 09:02:01 is 121 s
// late and dropped, and 08:59:59 is a second early.
TEST_F(AnnouncementEngineTest, AnEventIsDueUntil120SecondsAfterItsTime) {
  const QList<Period> periods = {bellPeriod("Hindi", 9, 0, 9, 45)};
  // Now, and whether p1_start at 09:00 is announced; one day each.
  const struct {
    int hour, minute, second;
    bool announced;
  } moments[] = {{8, 59, 59, false}, {9, 0, 0, true}, {9, 1, 0, true}, {9, 2, 0, true}, {9, 2, 1, false}};
  // Each moment gets its own date, 9 to 13 March, because the record left by one moment would hold
  // back the next.
  int day = 9;
  for (const auto& m : moments) {
    setNow(2026, 3, day, m.hour, m.minute, m.second);
    const QString date = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
    const auto at = QStringLiteral("%1:%2:%3").arg(m.hour).arg(m.minute).arg(m.second).toStdString();
    auto engine = engineOver(&periods);
    speech->calls.clear();
    finish(engine->tick());
    EXPECT_EQ(fired("p1_start", date), m.announced) << at;
    EXPECT_EQ(spoken().contains(kOnlyPeriodText), m.announced) << at;
    // The welcome at 08:55 is more than 120 s past by then: never announced.
    EXPECT_FALSE(fired("welcome", date)) << at;
    ++day;
  }
}

TEST_F(AnnouncementEngineTest, OverlappingTicksAndARestartRepeatNothing) {
  const QList<Period> periods = sixPeriodDay();
  setNow(2026, 3, 9, 9, 15, 30);  // breakover_9_15 and p2_start are due
  auto engine = engineOver(&periods);
  auto first = start(engine->tick());
  auto second = start(engine->tick());
  run(5s);
  EXPECT_TRUE(first->done && second->done);
  EXPECT_EQ(spoken(), (QStringList{kBreakOverText, kSecondPeriodText}));
  EXPECT_TRUE(fired("breakover_9_15") && fired("p2_start"));
  finish(engine->tick());
  EXPECT_EQ(spoken().size(), 2);

  engine.reset();
  restartProgram();
  // Only 60 s after the events, so they are still inside the 120 s window and the stored records
  // alone keep the new engine quiet.
  setNow(2026, 3, 9, 9, 16, 0);
  auto restarted = engineOver(&periods);
  finish(restarted->tick());
  EXPECT_EQ(spoken().size(), 2) << "a restart in the middle of the day";
  EXPECT_EQ(loggedTexts(), (QStringList{kSecondPeriodText, kBreakOverText}));
}

TEST_F(AnnouncementEngineTest, AFailedHistoryWriteLeavesTheRestOfTheTickForLater) {
  const QList<Period> periods = sixPeriodDay();
  setNow(2026, 3, 9, 9, 15, 30);
  auto engine = engineOver(&periods);
  // The voice now goes on until finishSpeaking, which leaves time to close the boxes in the middle
  // of the first text.
  speechEnds = false;
  auto tick = start(engine->tick());
  run(1s);
  ASSERT_EQ(spoken(), QStringList{kBreakOverText});
  // The box goes away while the text is spoken: its history entry cannot be written.
  const QString boxes = kit::BoxStore::instance().directory();
  kit::BoxStore::instance().closeAll();
  speech->engines.front()->finishSpeaking();
  drainEvents();
  ASSERT_TRUE(tick->done);
  EXPECT_FALSE(service().busy());
  kit::BoxStore::instance().init(boxes);
  for (const char* name : {"settings", "user", "ai_content", "offline_queue", "quiz_results"}) {
    kit::BoxStore::instance().openBox(QString::fromLatin1(name));
  }
  // This record was written before the voice ended, since the box was closed by then. The failed
  // history write ended the tick, so p2_start has no record and stays due.
  EXPECT_TRUE(fired("breakover_9_15"));
  EXPECT_FALSE(fired("p2_start"));

  speechEnds = true;
  // At 50 s after 09:15 p2_start is still in its window. The break's text is not spoken again, and
  // its lost history entry is not made up.
  setNow(2026, 3, 9, 9, 15, 50);
  finish(engine->tick());
  EXPECT_EQ(spoken(), (QStringList{kBreakOverText, kSecondPeriodText}));
  EXPECT_EQ(loggedTexts(), QStringList{kSecondPeriodText});
}

// A teaching id carries the lesson's number, so a moved start keeps p1_start and its record. A
// break id carries its start time, so 10:05 makes break_10_5, which has no record yet and is
// announced.
TEST_F(AnnouncementEngineTest, EditsDuringTheDayKeepTeachingIdsAndRenameBreaks) {
  QList<Period> periods = {bellPeriod("Hindi", 9, 0, 9, 45), bellPeriod("Break", 10, 0, 10, 15, true),
                           bellPeriod("Maths", 10, 15, 11, 0)};
  auto engine = engineOver(&periods);
  setNow(2026, 3, 9, 9, 0, 10);
  finish(engine->tick());
  setNow(2026, 3, 9, 10, 0, 10);
  finish(engine->tick());
  ASSERT_EQ(spoken().size(), 2);

  // The first lesson now starts at 09:05 and the break at 10:05.
  periods[0].startMinute = 5;
  periods[1].startMinute = 5;
  setNow(2026, 3, 9, 9, 5, 10);
  finish(engine->tick());
  EXPECT_EQ(spoken().size(), 2) << "p1_start was announced today already";
  setNow(2026, 3, 9, 10, 5, 10);
  finish(engine->tick());
  EXPECT_EQ(spoken().size(), 3);
  EXPECT_TRUE(fired("break_10_5"));
}

TEST_F(AnnouncementEngineTest, AnEngineSwitchedOffDoesNothing) {
  settings().put("bell_engine_enabled", false);
  const QList<Period> periods = sixPeriodDay();
  setNow(2026, 3, 9, 8, 0, 5);
  settings().put("bell_fired_2026-03-01_welcome", true);
  auto engine = engineOver(&periods);
  finish(engine->tick());
  EXPECT_FALSE(fired("assembly_8_0"));
  EXPECT_TRUE(speech->engines.isEmpty());
  EXPECT_TRUE(media->players.isEmpty());
  EXPECT_TRUE(settings().contains("bell_fired_2026-03-01_welcome"));

  // Switched on, its first tick of a day removes the records of earlier days only.
  settings().put("bell_engine_enabled", true);
  // At 08:00:05 the welcome of 07:55 is 305 s past, so no tick here can write this record. It is
  // still there at the end only if the clean-up spares today's records.
  settings().put("bell_fired_2026-03-09_welcome", true);
  settings().put("bell_fired_2025-03-09_p1_start", true);
  finish(engine->tick());
  EXPECT_FALSE(settings().contains("bell_fired_2026-03-01_welcome"));
  EXPECT_FALSE(settings().contains("bell_fired_2025-03-09_p1_start"));
  EXPECT_TRUE(fired("welcome"));
  EXPECT_TRUE(fired("assembly_8_0"));
}

TEST_F(AnnouncementEngineTest, TheProvidersEngineTicksOverTheLiveClassWeek) {
  // No week stored: the built-in one, from an 08:00 assembly on weekdays. 26 January is a Monday.
  setNow(2026, 1, 26, 7, 55, 5);
  container->read(announcementEngineProvider);
  run(1s);
  ASSERT_EQ(spoken().size(), 1) << "the first tick runs at once";
  EXPECT_TRUE(spoken().front().startsWith("आज गणतंत्र दिवस है।"));
  // The clock goes from 07:55:06 to 08:00:16, past the assembly at 08:00, and the engine's own
  // periodic ticks have to catch it.
  run(5min + 10s);
  ASSERT_EQ(spoken().size(), 2);
  EXPECT_TRUE(spoken().back().startsWith("सभी विद्यार्थी एवं शिक्षक कृपया प्रार्थना स्थल पर पहुँचें।"));
  EXPECT_TRUE(fired("assembly_8_0", "2026-01-26"));

  // Sunday is not in the week: nothing is planned.
  restartProgram();
  // 25 January has a greeting of its own, but a greeting is part of the welcome, and a day without
  // periods has no welcome.
  setNow(2026, 1, 25, 7, 55, 5);
  container->read(announcementEngineProvider);
  run(1s);
  EXPECT_EQ(spoken().size(), 2);
}
