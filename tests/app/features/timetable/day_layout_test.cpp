/*
 * Pins how a school day is laid out and converted. Lengths and clock times become lists of slot
 * drafts, computeAutoSchedule turns drafts into timed periods, and deriveDraftFromPeriods goes the
 * other way, which lets one test run the full circle. The ready-made templates are checked as
 * sources of the same drafts. Expected layouts are written as short label and minute texts, with
 * types, teachers and rooms checked separately where they matter.
 */
#include "features/timetable/domain/day_layout.h"
#include "features/timetable/domain/timetable_template.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace {

// "Label minutes" of each draft.
QStringList layoutOf(const QList<SlotDraft>& drafts) {
  // Type, teacher and room are left out of the text, so two drafts that differ only there look the
  // same and need their own checks.
  QStringList out;
  for (const SlotDraft& d : drafts) out << QStringLiteral("%1 %2").arg(d.label).arg(d.durationMinutes);
  return out;
}

int minutesOf(const QList<SlotDraft>& drafts) {
  // The sum is compared with the length of the day, which shows a gap or an overrun that a list of
  // labels would hide.
  int total = 0;
  for (const SlotDraft& d : drafts) total += d.durationMinutes;
  return total;
}

SlotDraft draft(SlotType type, const char* label, int minutes, const char* teacher = "",
                const char* room = "") {
  // Teacher and room go in exactly as given, blanks included, so any trimming seen in a result was
  // done by the code under test.
  return SlotDraft{.type = type,
                   .label = QString::fromUtf8(label),
                   .durationMinutes = minutes,
                   .teacher = QString::fromUtf8(teacher),
                   .room = QString::fromUtf8(room)};
}

TEST(DayLayoutTest, FillPeriodsCutsTheRestToFiveMinuteSteps) {
  struct Case {
    int minutes;
    int length;
    QStringList layout;
  };
  // Full lessons come first and the rest becomes a shorter one: 255 = 7 x 35 + 10 gives a Period 8
  // of 10. A rest below five minutes is dropped, so 83 at 40 leaves 3 minutes unused and 49 at 45
  // leaves 4, while 50 at 45 just earns a lesson of 5.
  const Case cases[] = {
      {255,
       35,
       {"Period 1 35", "Period 2 35", "Period 3 35", "Period 4 35", "Period 5 35", "Period 6 35",
        "Period 7 35", "Period 8 10"}},
      {285,
       35,
       {"Period 1 35", "Period 2 35", "Period 3 35", "Period 4 35", "Period 5 35", "Period 6 35",
        "Period 7 35", "Period 8 35", "Period 9 5"}},
      {80, 40, {"Period 1 40", "Period 2 40"}},
      {83, 40, {"Period 1 40", "Period 2 40"}},
      {49, 45, {"Period 1 45"}},
      {50, 45, {"Period 1 45", "Period 2 5"}},
      {0, 45, {}},
      {4, 45, {}},
      {90, 0, {}},  // no length, no lessons (never offered)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes << " / " << c.length);
    const QList<SlotDraft> drafts = fillPeriods(c.minutes, c.length);
    EXPECT_EQ(layoutOf(drafts), c.layout);
    for (const SlotDraft& d : drafts) {
      EXPECT_EQ(d.type, SlotType::normal);
      // The lessons come without a teacher; computeAutoSchedule is the step that gives a blank
      // lesson to the AI.
      EXPECT_TRUE(d.teacher.isEmpty() && d.room.isEmpty());
    }
  }
}

TEST(DayLayoutTest, BuildSmartDayLaysOutAssemblyBreakAndLunch) {
  struct Case {
    const char* why;
    TimeOfDay start, end;
    int period, lunch;
    std::optional<TimeOfDay> lunchAt;
    QStringList layout;
  };
  // The 360 minutes divide into 15 for the assembly, 3 x 45 = 135, and 15 for the break, which
  // leaves 195 = 4 x 45 + 15. Lesson numbers run on across the break. Three cases share this
  // layout, because a lunch at the end of the assembly or at the end of the day is left out.
  const QStringList fullDayNoLunch{"Assembly 15", "Period 1 45", "Period 2 45", "Period 3 45", "Break 15",
                                   "Period 4 45", "Period 5 45", "Period 6 45", "Period 7 45", "Period 8 15"};
  // With lunch at 11:15 the lesson before it is cut to fit: Period 4 starts at 10:45 and gets 30
  // minutes. Lunch then ends at 11:45 and the 135 minutes left hold three full lessons. A lunch
  // that would pass the end of the day is shortened, so 30 minutes from 8:45 become 15 when the
  // day ends at 9:00. An end at or before the start gives no drafts.
  const Case cases[] = {
      {"no lunch, periods of 40",
       {8, 0},
       {13, 0},
       40,
       30,
       std::nullopt,
       {"Assembly 15", "Period 1 40", "Period 2 40", "Period 3 40", "Break 15", "Period 4 40", "Period 5 40",
        "Period 6 40", "Period 7 30"}},
      {"lunch at 11:15",
       {8, 0},
       {14, 0},
       45,
       30,
       TimeOfDay{11, 15},
       {"Assembly 15", "Period 1 45", "Break 15", "Period 2 45", "Period 3 45", "Period 4 30", "Lunch 30",
        "Period 5 45", "Period 6 45", "Period 7 45"}},
      {"lunch too late for its 10 minutes",
       {8, 0},
       {9, 0},
       45,
       30,
       TimeOfDay{8, 55},
       {"Period 1 45", "Period 2 10", "Lunch 5"}},
      {"a long lunch is cut at the end of the day",
       {8, 0},
       {9, 0},
       45,
       30,
       TimeOfDay{8, 45},
       {"Period 1 45", "Lunch 15"}},
      {"no lunch, periods of 45", {8, 0}, {14, 0}, 45, 30, std::nullopt, fullDayNoLunch},
      {"lunch at the end of the assembly", {8, 0}, {14, 0}, 45, 30, TimeOfDay{8, 15}, fullDayNoLunch},
      {"lunch at the end of the day", {8, 0}, {14, 0}, 45, 30, TimeOfDay{14, 0}, fullDayNoLunch},
      {"an hour: no room for the assembly",
       {8, 0},
       {9, 0},
       45,
       30,
       std::nullopt,
       {"Period 1 45", "Period 2 15"}},
      {"the end at the start", {8, 0}, {8, 0}, 45, 30, std::nullopt, {}},
      {"the end before the start", {9, 0}, {8, 0}, 45, 30, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const QList<SlotDraft> drafts = buildSmartDay(c.start, c.end, c.period, c.lunch, c.lunchAt);
    EXPECT_EQ(layoutOf(drafts), c.layout);
    // The drafts must fill the day exactly, including those with a shortened lunch or last lesson.
    // The empty layouts are skipped because an end before the start would give a negative length.
    if (!drafts.isEmpty()) EXPECT_EQ(minutesOf(drafts), c.end.minutesOfDay() - c.start.minutesOfDay());
    for (const SlotDraft& d : drafts) {
      // The expected type follows from the label, so the table need not list it for each draft.
      const SlotType expected = d.label == "Assembly" ? SlotType::assembly
                                : d.label == "Break"  ? SlotType::breakShort
                                : d.label == "Lunch"  ? SlotType::lunch
                                                      : SlotType::normal;
      EXPECT_EQ(d.type, expected) << d.label.toStdString();
    }
  }
}

TEST(DayLayoutTest, ComputeAutoScheduleTimesNumbersAndHandsTeachers) {
  const QList<SlotDraft> drafts{
      draft(SlotType::normal, "Hindi", 45),
      draft(SlotType::normal, " Maths ", 45, "  Mr Rao ", " Room 4 "),
      draft(SlotType::lunch, "Lunch", 30, "Mr Rao", " Hall "),
      draft(SlotType::breakShort, "Break", 15),
      draft(SlotType::assembly, "Assembly", 15),
      draft(SlotType::game, "Games", 40, " "),
      draft(SlotType::exam, "Exam", 60, "Mrs Das", "Lab"),
  };
  // Starting at 23:30 makes the first lesson cross midnight: 45 minutes later it is 00:15, and the
  // following times go on from there.
  const QList<Period> periods = computeAutoSchedule({23, 30}, drafts);
  // The loop below indexes drafts and expect by the period's position, so a wrong count has to
  // stop the test here.
  ASSERT_EQ(periods.size(), drafts.size());
  struct Expect {
    const char* start;
    const char* end;
    const char* teacher;
    const char* room;
    bool isBreak, isAssembly, isGame, isExam;
  };
  // A blank teacher becomes "AI Teacher" for a lesson or a game, and blank includes a single
  // space. Lunch loses even the teacher typed for it but keeps its room, and break and assembly
  // stay without a teacher. Names and rooms are trimmed, while the label keeps its blanks.
  const Expect expect[] = {
      {"23:30", "00:15", "AI Teacher", "", false, false, false, false},
      {"00:15", "01:00", "Mr Rao", "Room 4", false, false, false, false},
      {"01:00", "01:30", "", "Hall", true, false, false, false},
      {"01:30", "01:45", "", "", true, false, false, false},
      {"01:45", "02:00", "", "", false, true, false, false},
      {"02:00", "02:40", "AI Teacher", "", false, false, true, false},
      {"02:40", "03:40", "Mrs Das", "Lab", false, false, false, true},
  };
  for (int i = 0; i < periods.size(); ++i) {
    SCOPED_TRACE(i);
    const Period& p = periods[i];
    EXPECT_EQ(p.number, i + 1);
    EXPECT_EQ(p.subject, drafts[i].label);  // the label as typed
    EXPECT_EQ(p.startTime(), expect[i].start);
    EXPECT_EQ(p.endTime(), expect[i].end);
    EXPECT_EQ(p.teacherName, expect[i].teacher);
    EXPECT_EQ(p.room, expect[i].room);
    EXPECT_EQ(p.isBreak, expect[i].isBreak);
    EXPECT_EQ(p.isAssembly, expect[i].isAssembly);
    EXPECT_EQ(p.isGame, expect[i].isGame);
    EXPECT_EQ(p.isExam, expect[i].isExam);
  }
  EXPECT_TRUE(computeAutoSchedule({8, 0}, {}).isEmpty());
}

TEST(DayLayoutTest, DerivedDraftsGiveTheStoredDayBack) {
  // With no periods there is no first start time to derive, so the result is empty rather than a
  // day without drafts.
  EXPECT_FALSE(deriveDraftFromPeriods({}));

  // The lessons without a teacher matter most here: they are stored with "AI Teacher" and must
  // come back blank, or the drafts would not compare equal.
  const QList<SlotDraft> drafts{draft(SlotType::assembly, "Assembly", 15),
                                draft(SlotType::normal, "Hindi", 45),
                                draft(SlotType::normal, "Maths", 40, "Mr Rao", "Room 4"),
                                draft(SlotType::breakShort, "Break", 15),
                                draft(SlotType::game, "Games", 40),
                                draft(SlotType::lunch, "Lunch", 20),
                                draft(SlotType::exam, "Exam", 60, "Mrs Das")};
  QList<Period> periods = computeAutoSchedule({7, 45}, drafts);
  std::reverse(periods.begin(), periods.end());  // stored order does not matter, start times do
  const std::optional<DerivedDay> day = deriveDraftFromPeriods(periods);
  ASSERT_TRUE(day);
  EXPECT_EQ(day->start, (TimeOfDay{7, 45}));
  EXPECT_EQ(day->drafts, drafts);
  // Scheduling the derived day again must give the same periods, numbers included, so opening a
  // stored day and saving it unchanged alters nothing.
  EXPECT_EQ(computeAutoSchedule(day->start, day->drafts), computeAutoSchedule({7, 45}, drafts));
}

TEST(DayLayoutTest, DerivedDraftKinds) {
  // Each period starts at 10:00 and ends within the same hour, so the minutes given here have to
  // stay below 60.
  auto stored = [](const char* subject, int minutes, bool isBreak, const char* teacher = "") {
    Period p;
    p.subject = QString::fromUtf8(subject);
    p.startHour = 10;
    p.endHour = 10;
    p.endMinute = minutes;
    p.isBreak = isBreak;
    p.teacherName = QString::fromUtf8(teacher);
    return p;
  };
  // Two flags are set at once to pin which one wins: assembly over break here, and exam over game
  // in the next period.
  Period assemblyBreak = stored("Prayer", 20, true);
  assemblyBreak.isAssembly = true;
  Period examGame = stored("Test", 20, false);
  examGame.isExam = examGame.isGame = true;
  struct Case {
    Period period;
    SlotType type;
    int minutes;
    const char* teacher;
  };
  // Lunch wording in English or Hindi makes a break a lunch, but only when the break flag is set.
  // Lengths of 3 and 0 minutes both come back as 5. " AI Teacher " is recognised despite its
  // blanks and becomes no teacher, whereas " Mr Rao " comes back with its blanks kept.
  const Case cases[] = {
      {stored("Lunch Break", 30, true), SlotType::lunch, 30, ""},
      {stored("भोजन लंच", 30, true), SlotType::lunch, 30, ""},
      {stored("Short break", 3, true), SlotType::breakShort, 5, ""},
      {stored("Hindi", 0, false, " AI Teacher "), SlotType::normal, 5, ""},
      {stored("Maths", 45, false, " Mr Rao "), SlotType::normal, 45, " Mr Rao "},
      {stored("Lunch", 30, false), SlotType::normal, 30, ""},  // not a break: a lesson named Lunch
      {assemblyBreak, SlotType::assembly, 20, ""},
      {examGame, SlotType::exam, 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period.subject.toStdString());
    const std::optional<DerivedDay> day = deriveDraftFromPeriods({c.period});
    ASSERT_TRUE(day);
    // The drafts are indexed right after this, so the count has to be certain first.
    ASSERT_EQ(day->drafts.size(), 1);
    EXPECT_EQ(day->drafts[0].type, c.type);
    EXPECT_EQ(day->drafts[0].durationMinutes, c.minutes);
    EXPECT_EQ(day->drafts[0].teacher, c.teacher);
    EXPECT_EQ(day->drafts[0].label, c.period.subject);
  }
}

TEST(DayLayoutTest, SlotColours) {
  struct Case {
    SlotDraft draft;
    QRgb colour;
  };
  // A lesson's colour depends on whether it has a teacher, and a name made only of blanks counts
  // as none. The other kinds have one colour each here, all given without a teacher.
  const Case cases[] = {
      {draft(SlotType::normal, "Hindi", 45, "Mr Rao"), 0x1565C0},
      {draft(SlotType::normal, "Hindi", 45, "  "), 0x6A1B9A},
      {draft(SlotType::breakShort, "Break", 15), 0xFFA000},
      {draft(SlotType::lunch, "Lunch", 30), 0xEF6C00},
      {draft(SlotType::assembly, "Assembly", 15), 0x2E7D32},
      {draft(SlotType::game, "Games", 40), 0x00838F},
      {draft(SlotType::exam, "Exam", 60), 0xC62828},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draft.label.toStdString());
    // The table's values carry no alpha byte. QColor::fromRgb ignores alpha and gives an opaque
    // colour, which the next expectation demands of slotColor too.
    EXPECT_EQ(slotColor(c.draft), QColor::fromRgb(c.colour));
    EXPECT_EQ(slotColor(c.draft).alpha(), 255);
  }
}

TEST(TimetableTemplateTest, TheEightSchoolDays) {
  struct Case {
    const char* name;
    TimeOfDay start, end;
    int drafts;
    const char* last;  // the last draft
  };
  // The rows stand in the order of kTimetableTemplates, because the loop pairs the two by index. A
  // template that is added or moved needs the same change here, and in the tests by index further
  // down.
  const Case cases[] = {
      {"Government Primary School (1-5)", {7, 30}, {12, 30}, 10, "Break 15"},
      {"Government Upper Primary (6-8)", {7, 30}, {13, 0}, 10, "Lunch 20"},
      {"Government Secondary (9-10)", {8, 0}, {14, 0}, 10, "Lunch 30"},
      {"Government Senior Secondary (11-12)", {8, 0}, {14, 30}, 11, "Lunch 30"},
      {"CBSE School", {7, 45}, {13, 45}, 10, "Period 3 40"},
      {"Private School", {8, 0}, {14, 0}, 10, "Games 60"},
      {"Morning Shift (Double-Shift School)", {7, 0}, {12, 0}, 10, "Break 15"},
      {"Evening Shift (Double-Shift School)", {12, 30}, {17, 30}, 10, "Break 15"},
  };
  // A differing count stops the test before the loop could read past the end of the table.
  ASSERT_EQ(kTimetableTemplates.size(), static_cast<qsizetype>(std::size(cases)));
  for (qsizetype i = 0; i < kTimetableTemplates.size(); ++i) {
    const TimetableTemplate& t = kTimetableTemplates[i];
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(t.start, c.start);
    EXPECT_EQ(t.end, c.end);
    const QList<SlotDraft> drafts = t.makeSlots();
    EXPECT_EQ(drafts.size(), c.drafts);
    EXPECT_EQ(layoutOf(drafts).last(), c.last);
    // For the primary day this is 12:30 - 7:30 = 300 minutes, of which its drafts cover 285; every
    // other template has to fill its day completely.
    const int day = t.end.minutesOfDay() - t.start.minutesOfDay();
    // Only the primary day stops short: at 12:15, a quarter of an hour before its end.
    EXPECT_EQ(minutesOf(drafts), i == 0 ? 285 : day);
  }
  // The numbering starts again at Period 1 after the break, unlike in buildSmartDay. The minutes
  // are 15 + 5 x 40 + 15 + 2 x 40 + 20 = 330, exactly 7:30 to 13:00.
  EXPECT_EQ(layoutOf(kTimetableTemplates[1].makeSlots()),
            (QStringList{"Assembly 15", "Period 1 40", "Period 2 40", "Period 3 40", "Period 4 40",
                         "Period 5 40", "Break 15", "Period 1 40", "Period 2 40", "Lunch 20"}));
  // Searches from the end, because a day may close with a break, a lunch or games after its last
  // lesson. An empty text means that no lesson was found.
  auto lastLesson = [](const TimetableTemplate& t) {
    const QList<SlotDraft> drafts = t.makeSlots();
    for (auto d = drafts.rbegin(); d != drafts.rend(); ++d) {
      if (d->type == SlotType::normal) return QStringLiteral("%1 %2").arg(d->label).arg(d->durationMinutes);
    }
    return QString();
  };
  EXPECT_EQ(lastLesson(kTimetableTemplates[0]), "Period 8 10");
  EXPECT_EQ(lastLesson(kTimetableTemplates[2]), "Period 2 30");
  EXPECT_EQ(lastLesson(kTimetableTemplates[3]), "Period 3 15");
  EXPECT_EQ(lastLesson(kTimetableTemplates[6]), "Period 8 30");
  EXPECT_EQ(lastLesson(kTimetableTemplates[7]), "Period 9 5");
  // Template 5 is the one whose day ends in games, so its types are checked against the labels
  // with that kind included.
  for (const SlotDraft& d : kTimetableTemplates[5].makeSlots()) {
    const SlotType expected = d.label == "Assembly" ? SlotType::assembly
                              : d.label == "Break"  ? SlotType::breakShort
                              : d.label == "Lunch"  ? SlotType::lunch
                              : d.label == "Games"  ? SlotType::game
                                                    : SlotType::normal;
    EXPECT_EQ(d.type, expected) << d.label.toStdString();
    EXPECT_TRUE(d.teacher.isEmpty() && d.room.isEmpty());
  }

  // Two applications of one template share no draft.
  QList<SlotDraft> first = kTimetableTemplates[4].makeSlots();
  const QList<SlotDraft> second = kTimetableTemplates[4].makeSlots();
  // The edits go to the first list only. The second list, made before them, must keep its label,
  // and a list made afterwards must still have the original 40 minutes.
  first[1].label = QStringLiteral("Hindi");
  first[1].durationMinutes = 5;
  EXPECT_EQ(second[1].label, "Period 1");
  EXPECT_EQ(kTimetableTemplates[4].makeSlots()[1].durationMinutes, 40);
}

}  // namespace
