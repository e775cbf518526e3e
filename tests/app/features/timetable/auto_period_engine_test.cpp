/*
 * Pins how the engine orders chapters, keeps completion flags and playback positions in the
 * settings box, and picks what a class sees at a given moment. The box is the shared state: tests
 * write keys built from a prefix plus class/subject/chapter and read the engine's answer, or call
 * the engine and read the box. The later tests pass chapters, a week and a moment to resolve and
 * compare mode, chapter, start position, minutes left and message. Their fixture extends the plain
 * engine fixture, so flags and positions are prepared in the same way for both.
 */
#include "features/timetable/data/auto_period_engine.h"

#include "features/academic_planning/data/syllabus_engine.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include "timed_period.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// Class and subject are fixed, so the id of such a chapter is Class_8/Science/ plus its name. The
// path stays empty except in the completion test, whose stored plan carries one too.
ChapterContent periodChapter(const QString& name, const QString& path = {}) {
  return ChapterContent{
      .className = "Class_8", .subject = "Science", .chapterName = name, .chapterPath = path};
}

QStringList periodNames(const QList<ChapterContent>& chapters) {
  QStringList names;
  for (const ChapterContent& c : chapters) names << c.chapterName;
  return names;
}

class AutoPeriodEngineTest : public lumora::test::BoxesFixture {
 protected:
  AutoPeriodEngine engine;
};

TEST_F(AutoPeriodEngineTest, OrdersByTheNumberInTheNameThenByName) {
  // The numbers sort by value, so 10 and 12 come after 3. "2 Ants" and "Ch 2 Force" tie on 2 and
  // the name decides, a digit sorting before a letter. The twenty-digit number does not fit in 64
  // bits and must still land between Chapter 12 and the names without a number.
  const QList<ChapterContent> given{
      periodChapter("Ch 10 Sound"), periodChapter("Light"),       periodChapter("Introduction"),
      periodChapter("Chapter 12"),  periodChapter("Ch-03 Light"), periodChapter("Ch 2 Force"),
      periodChapter("Appendix"),    periodChapter("2 Ants"),      periodChapter("99999999999999999999 Big"),
      periodChapter("Ch 1 Cells")};
  const QList<ChapterContent> ordered = engine.orderedChapters(given);
  EXPECT_EQ(periodNames(ordered),
            (QStringList{"Ch 1 Cells", "2 Ants", "Ch 2 Force", "Ch-03 Light", "Ch 10 Sound", "Chapter 12",
                         "99999999999999999999 Big", "Appendix", "Introduction", "Light"}));
  EXPECT_EQ(periodNames(given).first(), "Ch 10 Sound");  // the given list is unchanged
}

TEST_F(AutoPeriodEngineTest, OnlyTheStoredValueTrueCountsAsCompleted) {
  // QVariant would turn the text "true" and the number 1 into true with toBool, so the answer has
  // to depend on the stored type as well. Chapter e is never written and stands for a missing key.
  settings().put("chapter_done_Class_8/Science/a", true);
  settings().put("chapter_done_Class_8/Science/b", false);
  settings().put("chapter_done_Class_8/Science/c", "true");
  settings().put("chapter_done_Class_8/Science/d", 1);
  EXPECT_TRUE(engine.isCompleted("Class_8/Science/a"));
  for (const char* id :
       {"Class_8/Science/b", "Class_8/Science/c", "Class_8/Science/d", "Class_8/Science/e"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(engine.isCompleted(id));
  }
  kit::BoxStore::instance().closeAll();  // an unreadable box reads as not completed
  // The same chapter read as completed a few lines up, so this false comes from the closed box and
  // not from the stored value.
  EXPECT_FALSE(engine.isCompleted("Class_8/Science/a"));
}

TEST_F(AutoPeriodEngineTest, OnlyAStoredWholeNumberIsAPosition) {
  // Neither the fraction 12.5 nor the text "125" is rounded or parsed; both read as 0, like the
  // missing chapter d. A caller therefore cannot tell an absent position from an unusable one.
  settings().put("playback_pos_Class_8/Science/a", 125);
  settings().put("playback_pos_Class_8/Science/b", 12.5);
  settings().put("playback_pos_Class_8/Science/c", "125");
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 125);
  for (const char* id : {"Class_8/Science/b", "Class_8/Science/c", "Class_8/Science/d"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(engine.positionFor(id), 0);
  }
  kit::BoxStore::instance().closeAll();  // an unreadable box reads as no position
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 0);
}

TEST_F(AutoPeriodEngineTest, ASavedPositionIsReadBack) {
  engine.savePosition("Class_8/Science/a", 95);
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 95);
  EXPECT_EQ(settings().get("playback_pos_Class_8/Science/a"), QVariant(qint64(95)));
  engine.savePosition("Class_8/Science/a", 0);  // a start is no position to keep
  // The zero is dropped, not written over the 95, so savePosition cannot be used to reset a
  // chapter. Finishing the chapter is what removes the key, as the next test shows.
  EXPECT_EQ(engine.positionFor("Class_8/Science/a"), 95);
  kit::BoxStore::instance().closeAll();
  // No expectation follows because the call only has to return; an exception leaving it would fail
  // the test.
  engine.savePosition("Class_8/Science/a", 30);  // an unwritable box is no failure
}

TEST_F(AutoPeriodEngineTest, MarkCompletedFlagsForgetsThePositionAndMarksThePlan) {
  settings().put("playback_pos_Class_8/Science/Ch 1", 125);
  // A second position is stored to show that finishing Ch 1 leaves the other chapters' positions
  // alone.
  settings().put("playback_pos_Class_8/Science/Ch 2", 40);
  // The plan is stored as JSON text with Ch 1 as its one entry. The entry has no completion field,
  // so the completed state read back below must come from markCompleted.
  settings().put("chapter_schedule",
                 kit::encodeJson(QVariantList{QVariantMap{{"chapterPath", "/c/Ch 1"},
                                                          {"className", "Class_8"},
                                                          {"subject", "Science"},
                                                          {"chapterName", "Ch 1"},
                                                          {"scheduledDate", "2026-04-01T00:00:00.000"}}}));

  engine.markCompleted(periodChapter("Ch 1", "/c/Ch 1"));

  EXPECT_TRUE(engine.isCompleted("Class_8/Science/Ch 1"));
  EXPECT_FALSE(settings().contains("playback_pos_Class_8/Science/Ch 1"));
  EXPECT_EQ(settings().get("playback_pos_Class_8/Science/Ch 2"), QVariant(qint64(40)));
  // A new SyllabusEngine reads the plan back from storage. value(0) gives a default entry if the
  // plan came back empty, so that case fails the expectation without an index out of range.
  EXPECT_TRUE(SyllabusEngine().loadSchedule().value(0).isCompleted);

  // A chapter outside the plan still counts as finished and forgets its position.
  engine.markCompleted(periodChapter("Ch 2", "/c/Ch 2"));
  EXPECT_EQ(settings().get("chapter_done_Class_8/Science/Ch 2"), QVariant(true));
  EXPECT_FALSE(settings().contains("playback_pos_Class_8/Science/Ch 2"));
  // Finishing a chapter the plan does not hold must not add it: the one entry for Ch 1 is still
  // the whole plan.
  EXPECT_EQ(SyllabusEngine().loadSchedule().size(), 1);
  // The same chapter in another class is another chapter.
  EXPECT_FALSE(engine.isCompleted("Class_9/Science/Ch 2"));
}

// Maths chapters of Class_8 (with and without video or questions) and their neighbours.
ChapterContent mathsChapter(const QString& className, const QString& subject, const QString& name, bool video,
                            bool questions) {
  ChapterContent c{.className = className, .subject = subject, .chapterName = name};
  if (video) c.videoParts << "C:/c/" + name + ".mp4";
  // One default question is enough, since the tests depend only on whether the list is empty.
  if (questions) c.questions << QuizQuestion{};
  return c;
}

// For Class_8 maths the candidates are Ch 1, Ch 2 and Ch 10, given here out of order. The subject
// matches in any letter case, so "maths" belongs, while the class must match exactly, which shuts
// out "class_8". Ch 0 would sort first but has no video.
QList<ChapterContent> liveChapters() {
  return {mathsChapter("Class_8", "Maths", "Ch 10 Algebra", true, true),
          mathsChapter("Class_8", "maths", "Ch 2 Fractions", true, true),
          mathsChapter("Class_8", "Maths", "Ch 1 Numbers", true, false),
          mathsChapter("Class_8", "Maths", "Ch 0 Intro", false, true),
          mathsChapter("Class_8", "Science", "Ch 1 Cells", true, true),
          mathsChapter("class_8", "Maths", "Ch 1 Other class", true, true)};
}

TEST_F(AutoPeriodEngineTest, TheNextChapterIsTheFirstOpenOneWithAVideoOrTheLast) {
  struct Case {
    QStringList done;
    QString next;
  };
  // The earliest open chapter wins even when a later one is finished: with only Ch 2 done the
  // answer is Ch 1. With all three done none is open, and the last in order, Ch 10, is given
  // again.
  const Case cases[] = {
      {{}, "Ch 1 Numbers"},
      {{"Ch 1 Numbers"}, "Ch 2 Fractions"},
      {{"Ch 2 Fractions"}, "Ch 1 Numbers"},
      {{"Ch 1 Numbers", "Ch 2 Fractions", "Ch 10 Algebra"}, "Ch 10 Algebra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.done.join(", ").toStdString());
    // Empties the box so that flags from the case before do not carry over.
    for (const QString& key : settings().keys()) settings().remove(key);
    for (const QString& name : c.done) {
      // A flag's key uses the subject as the chapter itself spells it, and Ch 2 spells it "maths".
      // Writing both spellings covers each chapter without looking its spelling up.
      for (const char* subject : {"Maths", "maths"})
        settings().put("chapter_done_Class_8/" + QString(subject) + "/" + name, true);
    }
    const std::optional<ChapterContent> next = engine.nextChapterToTeach(liveChapters(), "Class_8", "MATHS");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->chapterName, c.next);
  }
  EXPECT_FALSE(engine.nextChapterToTeach(liveChapters(), "Class_8", "English"));
  // The space in place of the underscore makes this another class, so nothing matches.
  EXPECT_FALSE(engine.nextChapterToTeach(liveChapters(), "Class 8", "Maths"));
}

// Adds a one-day week and a fixed moment to the engine fixture. A test chooses the teacher and the
// time, and resolveAt runs the engine against them with whatever flags and positions the box
// holds.
class LiveClassResolveTest : public AutoPeriodEngineTest {
 protected:
  // Thursday 5 March 2026: day 3 of the week holds a Maths period from 09:05 to 09:50.
  WeeklyTimetable mathsWeek(const QString& teacher) {
    Period maths = lumora::test::timedPeriod(2, "Maths", 9, 5, 9, 50);
    maths.teacherName = teacher;
    Period assembly = lumora::test::timedPeriod(1, "Assembly", 8, 30, 9, 5);
    assembly.isAssembly = true;  // never the period under way
    WeeklyTimetable week{.className = "Class_8"};
    // Index 3 is Thursday when Monday counts as 0. It has to agree with the date in resolveAt, or
    // every moment would fall on a day without periods.
    week.schedule.set(3, {assembly, maths});
    return week;
  }
  LiveClassResolution resolveAt(int hour, int minute, int second, const std::optional<WeeklyTimetable>& week,
                                bool aiOverride = false,
                                const QList<ChapterContent>& chapters = liveChapters()) {
    const kit::LocalDateTime now(2026, 3, 5, hour, minute, second);
    // The fake clock is set to the moment that is also passed as an argument, so code reading
    // either one sees the same time.
    fake.clock.setNowMicros(now.toUtcMicros());
    return engine.resolve(chapters, "Class_8", aiOverride, now, week);
  }
  kit::ScopedFakeClock fake;
};

TEST_F(LiveClassResolveTest, WhoTeachesThePeriodAndWhatItShows) {
  // The two positions differ so that the start shows which chapter was picked, and a start of 0
  // shows that a stored position was passed over.
  settings().put("playback_pos_Class_8/Maths/Ch 1 Numbers", 125);
  settings().put("playback_pos_Class_8/maths/Ch 2 Fractions", 40);
  const QString unassigned = QStringLiteral(
      "This period has no teacher assigned yet — mark it \"AI Teacher\" in the timetable to let AI teach it");
  struct Case {
    const char* why;
    QString teacher;
    bool aiOverride;
    QStringList done;
    int hour, minute, second;
    LiveClassMode mode;
    QString chapter;  // empty: none
    qint64 start;
    int minutesLeft;
    QString message;  // empty: none
  };
  // Minutes left ignore the seconds: 09:45:59 gives 50 - 45 = 5, which switches to testing, while
  // 09:44 gives 6 and still teaches. Testing starts at 0 although 40 is stored, and a chapter
  // without questions goes on teaching at 3 minutes. The teacher's name is trimmed for the
  // comparison but quoted as stored, hence the two spaces before Mrs Rao. The period's start is
  // exclusive, so 09:05:00 is still idle.
  const Case cases[] = {
      {"the AI teacher, blanks around",
       " AI Teacher ",
       false,
       {},
       9,
       20,
       0,
       LiveClassMode::teaching,
       "Ch 1 Numbers",
       125,
       30,
       {}},
      {"another letter case is a person",
       "ai teacher",
       false,
       {},
       9,
       20,
       0,
       LiveClassMode::humanTeacher,
       {},
       0,
       30,
       "Maths is taught by ai teacher this period"},
      {"a person, by the name as stored",
       " Mrs Rao",
       false,
       {},
       9,
       20,
       0,
       LiveClassMode::humanTeacher,
       {},
       0,
       30,
       "Maths is taught by  Mrs Rao this period"},
      {"nobody", "  ", false, {}, 9, 20, 0, LiveClassMode::humanTeacher, {}, 0, 30, unassigned},
      {"a person, the AI let in",
       "Mrs Rao",
       true,
       {},
       9,
       20,
       0,
       LiveClassMode::teaching,
       "Ch 1 Numbers",
       125,
       30,
       {}},
      {"5 minutes left, with questions",
       "AI Teacher",
       false,
       {"Ch 1 Numbers"},
       9,
       45,
       59,
       LiveClassMode::testing,
       "Ch 2 Fractions",
       0,
       5,
       {}},
      {"6 minutes left",
       "AI Teacher",
       false,
       {"Ch 1 Numbers"},
       9,
       44,
       0,
       LiveClassMode::teaching,
       "Ch 2 Fractions",
       40,
       6,
       {}},
      {"3 minutes left, no questions",
       "AI Teacher",
       false,
       {},
       9,
       47,
       0,
       LiveClassMode::teaching,
       "Ch 1 Numbers",
       125,
       3,
       {}},
      {"in the assembly, before the period",
       "AI Teacher",
       false,
       {},
       9,
       0,
       0,
       LiveClassMode::idle,
       {},
       0,
       0,
       "No class period right now"},
      {"the first second of the period",
       "AI Teacher",
       false,
       {},
       9,
       5,
       0,
       LiveClassMode::idle,
       {},
       0,
       0,
       "No class period right now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The "Maths" spelling alone is enough here, because the one chapter these cases finish, Ch 1
    // Numbers, is spelt that way.
    for (const QString& name : c.done) settings().put("chapter_done_Class_8/Maths/" + name, true);
    const LiveClassResolution r = resolveAt(c.hour, c.minute, c.second, mathsWeek(c.teacher), c.aiOverride);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.chapter ? r.chapter->chapterName : QString(), c.chapter);
    EXPECT_EQ(r.startPosition, c.start);
    EXPECT_EQ(r.minutesLeft, c.minutesLeft);
    EXPECT_EQ(r.message.value_or(QString()), c.message);
    EXPECT_EQ(r.period.has_value(), c.mode != LiveClassMode::idle);
    if (r.period) EXPECT_EQ(r.period->subject, "Maths");
    // Only the flags are taken back; wiping the whole box would also lose the positions that later
    // cases read.
    for (const QString& name : c.done) settings().remove("chapter_done_Class_8/Maths/" + name);
  }
}

TEST_F(LiveClassResolveTest, WithoutAWeekOrAVideoThereIsNothingToTeach) {
  // A missing week is idle too, but with its own message, so it can be told from a week that has
  // no period at this moment.
  const LiveClassResolution none = resolveAt(9, 20, 0, std::nullopt);
  EXPECT_EQ(none.mode, LiveClassMode::idle);
  EXPECT_EQ(none.message.value_or(""), "No timetable set for this class");
  EXPECT_FALSE(none.period);

  // The chapter has questions but no video, and questions alone do not make it teachable.
  const QList<ChapterContent> withoutVideo{mathsChapter("Class_8", "Maths", "Ch 1 Numbers", false, true)};
  // Both ways for the AI to take the period are tried, by the teacher's name and by the override,
  // since each must end in noContent.
  for (const auto& [teacher, aiOverride] : {std::pair{"AI Teacher", false}, std::pair{"Mrs Rao", true}}) {
    SCOPED_TRACE(teacher);
    const LiveClassResolution r = resolveAt(9, 20, 0, mathsWeek(teacher), aiOverride, withoutVideo);
    EXPECT_EQ(r.mode, LiveClassMode::noContent);
    EXPECT_EQ(r.message.value_or(""), "No Maths video found for Class_8");
    EXPECT_EQ(r.minutesLeft, 30);
    EXPECT_FALSE(r.chapter);
  }
}

TEST_F(LiveClassResolveTest, AFinishedSubjectTeachesItsLastChapterAgainFromTheStart) {
  // The stored 300 must not survive: markCompleted removes it, so the repeat of Ch 10 starts at 0.
  settings().put("playback_pos_Class_8/Maths/Ch 10 Algebra", 300);
  for (const ChapterContent& c : liveChapters()) engine.markCompleted(c);
  const LiveClassResolution r = resolveAt(9, 20, 0, mathsWeek("AI Teacher"));
  EXPECT_EQ(r.mode, LiveClassMode::teaching);
  ASSERT_TRUE(r.chapter);
  EXPECT_EQ(r.chapter->chapterName, "Ch 10 Algebra");
  EXPECT_EQ(r.startPosition, 0);
}

}  // namespace
