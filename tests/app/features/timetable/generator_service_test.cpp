#include "features/timetable/domain/generator_service.h"

#include "features/timetable/data/timetable_notifier.h"

#include "timed_period.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

using lumora::test::timedPeriod;

// A frame day from a pattern: 'T' a teaching slot, 'B' a break, 'A' the assembly, 'G' games, 'E' an exam;
// 40 minutes each from 08:00, numbered from 1.
QList<Period> frameDay(const char* pattern) {
  QList<Period> day;
  int clock = 8 * 60;
  for (const char* c = pattern; *c; ++c) {
    const char* subject = *c == 'T'   ? "Frame"
                          : *c == 'B' ? "Break"
                          : *c == 'A' ? "Assembly"
                          : *c == 'G' ? "Games"
                                      : "Exam";
    Period p = timedPeriod(static_cast<int>(day.size()) + 1, subject, clock / 60, clock % 60,
                           (clock + 40) / 60, (clock + 40) % 60);
    p.isBreak = *c == 'B';
    p.isAssembly = *c == 'A';
    p.isGame = *c == 'G';
    p.isExam = *c == 'E';
    p.teacherName = QStringLiteral("Frame Teacher");
    p.room = QStringLiteral("R") + QString::number(day.size() + 1);
    day << p;
    clock += 40;
  }
  return day;
}

WeekSchedule everyDay(const char* pattern) {
  WeekSchedule week;
  for (int d = 0; d < 6; ++d) week.set(d, frameDay(pattern));
  return week;
}

QList<SubjectRequirement> load(std::initializer_list<std::pair<const char*, int>> lines) {
  QList<SubjectRequirement> out;
  for (const auto& [subject, count] : lines) out.append({QString::fromUtf8(subject), count});
  return out;
}

// One teacher for each subject of the loads: in a run of one class nobody is ever busy.
QList<TeacherSubjects> teacherPerSubject(const QHash<QString, QList<SubjectRequirement>>& requirements) {
  QList<TeacherSubjects> roster;
  QSet<QString> seen;
  for (const QList<SubjectRequirement>& lines : requirements) {
    for (const SubjectRequirement& r : lines) {
      if (seen.contains(r.subject)) continue;
      seen.insert(r.subject);
      roster.append({"", "Teacher of " + r.subject, {r.subject}});
    }
  }
  return roster;
}

GeneratorResult run(const QStringList& classes, const WeekSchedule& frame,
                    const QHash<QString, QList<SubjectRequirement>>& requirements,
                    const std::optional<QList<TeacherSubjects>>& roster = std::nullopt,
                    const QSet<QString>& unavailable = {}) {
  return AutoTimetableGeneratorService::generate(
      classes, frame, requirements, roster.value_or(teacherPerSubject(requirements)), unavailable);
}

// The subjects placed in the teaching frameSlots of one generated day, in order.
QStringList taught(const GeneratorResult& result, const QString& className, int day) {
  QStringList out;
  const WeekSchedule* week = result.schedules.find(className);
  if (!week || !week->find(day)) return out;
  for (const Period& p : *week->find(day)) {
    if (!p.isBreak && !p.isAssembly && !p.isGame && !p.isExam) out << p.subject;
  }
  return out;
}

QStringList messages(const QList<GeneratorWarning>& warnings) {
  QStringList out;
  for (const GeneratorWarning& w : warnings) out << w.className + QStringLiteral(": ") + w.message;
  return out;
}

TEST(GeneratorServiceTest, HeavySubjects) {
  for (const char* heavy : {"Maths", "Mathematics", "Science", "Social Science", "Computer Science",
                            "English", "गणित", "विज्ञान", "ENGLISH"}) {
    EXPECT_TRUE(isHeavySubject(QString::fromUtf8(heavy))) << heavy;
  }
  for (const char* light : {"Hindi", "Social", "Computer", "Sanskrit", "Art", ""}) {
    EXPECT_FALSE(isHeavySubject(QString::fromUtf8(light))) << light;
  }
}

TEST(GeneratorServiceTest, PlacementFollowsThePoolAndTheHeavySubjectRule) {
  const auto four = load({{"Maths", 6}, {"English", 6}, {"Science", 6}, {"Hindi", 6}});
  struct Case {
    const char* frame;
    QStringList monday;
  };
  const Case cases[] = {
      // The third slot follows two heavy subjects and takes the first light one.
      {"TTTT", {"Maths", "English", "Hindi", "Science"}},
      // A break clears the heavy flags.
      {"TTBTT", {"Maths", "English", "Science", "Hindi"}},
      // So does the assembly; games and exams too are non-teaching frameSlots.
      {"TTGTT", {"Maths", "English", "Science", "Hindi"}},
  };
  for (const Case& c : cases) {
    const GeneratorResult result = run({"Class_8"}, everyDay(c.frame), {{"Class_8", four}});
    for (int d = 0; d < 6; ++d) EXPECT_EQ(taught(result, "Class_8", d), c.monday) << c.frame << " day " << d;
    EXPECT_TRUE(result.warnings.isEmpty()) << c.frame;
  }
}

TEST(GeneratorServiceTest, LoadsAreDealtOverTheDaysInTurn) {
  // Breaks between the frameSlots keep the heavy rule out of it: each day shows its pool in order.
  const GeneratorResult result = run(
      {"Class_8"}, everyDay("TBTBTBTBT"),
      {{"Class_8",
        load({{"Maths", 6}, {"Hindi", 6}, {"English", 6}, {"Science", 5}, {"Social", 5}, {"Computer", 2}})}});
  const QStringList mondayToThursday{"Maths", "Hindi", "English", "Science", "Social"};
  for (int d = 0; d < 4; ++d) EXPECT_EQ(taught(result, "Class_8", d), mondayToThursday) << d;
  EXPECT_EQ(taught(result, "Class_8", 4), (QStringList{"Maths", "Hindi", "English", "Science", "Computer"}));
  EXPECT_EQ(taught(result, "Class_8", 5), (QStringList{"Maths", "Hindi", "English", "Social", "Computer"}));
  EXPECT_TRUE(result.warnings.isEmpty());
}

TEST(GeneratorServiceTest, LeftoversOfADayAreNamedOnceAndStayOnTheirDay) {
  // Monday's pool is Maths, Art, Art, Music; each other day gets three of the fillers.
  WeekSchedule frame = everyDay("TTT");
  frame.set(0, frameDay("T"));
  const GeneratorResult result = run({"Class_8"}, frame,
                                     {{"Class_8", load({{"Maths", 1},
                                                        {"Hindi", 5},
                                                        {"Art", 1},
                                                        {"Sanskrit", 5},
                                                        {"Art", 1},
                                                        {"Social", 5},
                                                        {"Music", 1}})}});
  EXPECT_EQ(messages(result.warnings), QStringList{"Class_8: 3 period(s) of Art, Music for Class_8 could not "
                                                   "fit into Monday — not enough periods that "
                                                   "day for the requested weekly load."});
  EXPECT_EQ(taught(result, "Class_8", 0), QStringList{"Maths"});
  for (int d = 1; d < 6; ++d) {
    const QStringList day = taught(result, "Class_8", d);
    EXPECT_EQ(day.size(), 3) << d;
    EXPECT_FALSE(day.contains("Art") || day.contains("Music")) << d;
  }
}

TEST(GeneratorServiceTest, TheDefaultWeekKeepsItsFrameAndNotesWhatItCouldNotFill) {
  const WeekSchedule frame = TimetableNotifier::_defaultTimetable("Class_8").schedule;
  const GeneratorResult result = run(
      {"Class_8"}, frame, {{"Class_8", load({{"Maths", 6}, {"English", 6}, {"Science", 6}, {"Hindi", 6}})}});
  const WeekSchedule& week = *result.schedules.find("Class_8");
  ASSERT_EQ(week.days().size(), 6);
  for (int d = 0; d < 5; ++d) {
    const QList<Period>& day = *week.find(d);
    const QList<Period>& frameSlots = *frame.find(d);
    ASSERT_EQ(day.size(), frameSlots.size());
    for (int i = 0; i < day.size(); ++i) {
      // Times, numbers and rooms always come from the frame; non-teaching frameSlots are copied whole.
      EXPECT_EQ(day[i].number, frameSlots[i].number);
      EXPECT_EQ(day[i].startTime(), frameSlots[i].startTime());
      EXPECT_EQ(day[i].endTime(), frameSlots[i].endTime());
      if (frameSlots[i].isBreak || frameSlots[i].isAssembly) EXPECT_EQ(day[i], frameSlots[i]);
    }
    EXPECT_EQ(taught(result, "Class_8", d),
              (QStringList{"Maths", "English", "Science", "Hindi", "English", "Computer"}));
    // The frameSlots left as they were keep the frame's subject and (empty) teacher.
    EXPECT_EQ(day[8], frameSlots[8]);
  }
  EXPECT_EQ(taught(result, "Class_8", 5), (QStringList{"Maths", "English"}));
  const QStringList notes = messages(result.warnings);
  ASSERT_EQ(notes.size(), 11);
  EXPECT_EQ(
      notes[0],
      "Class_8: No more required subjects to place for Class_8 on Monday, period 8 — left as \"English\".");
  EXPECT_EQ(
      notes[1],
      "Class_8: No more required subjects to place for Class_8 on Monday, period 9 — left as \"Computer\".");
  EXPECT_EQ(notes[10],
            "Class_8: 2 period(s) of Science, Hindi for Class_8 could not fit into Saturday — not enough "
            "periods that day for the requested weekly load.");
}

// Every note the generator writes has its Hindi text beside the English one, with Hindi day names.
TEST(GeneratorServiceTest, EveryNoteHasItsHindiText) {
  const WeekSchedule frame = TimetableNotifier::_defaultTimetable("Class_8").schedule;
  GeneratorResult result =
      run({"Class_8", "Class_9"}, frame,
          {{"Class_8", load({{"Maths", 6}, {"English", 6}, {"Science", 6}, {"Hindi", 6}})}});
  ASSERT_FALSE(result.warnings.isEmpty());
  for (const GeneratorWarning& w : result.warnings)
    EXPECT_FALSE(w.hindi.isEmpty()) << w.message.toStdString();
  const auto hindiOf = [&result](const QString& english) {
    for (const GeneratorWarning& w : result.warnings) {
      if (w.message == english) return w.hindi;
    }
    return QStringLiteral("<no such note>");
  };
  EXPECT_EQ(
      hindiOf("No more required subjects to place for Class_8 on Monday, period 8 — left as \"English\"."),
      "Class_8 में सोमवार के period 8 के लिए कोई ज़रूरी विषय नहीं बचा — \"English\" ही रखा गया।");
  EXPECT_EQ(
      hindiOf("2 period(s) of Science, Hindi for Class_8 could not fit into Saturday — not enough periods "
              "that day for the requested weekly load."),
      "Class_8 के Science, Hindi के 2 period शनिवार में नहीं समा सके — उस दिन साप्ताहिक ज़रूरत जितने "
      "period नहीं हैं।");
  EXPECT_EQ(hindiOf("No subject requirements set — this class was left unchanged."),
            "विषयों की ज़रूरत तय नहीं — यह कक्षा जैसी थी वैसी रखी गई।");

  const QList<TeacherSubjects> roster{{"", "A", {"Maths"}}};
  result = run({"Class_6", "Class_3"}, frame,
               {{"Class_6", load({{"Maths", 6}})}, {"Class_3", load({{"Maths", 6}})}}, roster);
  for (const GeneratorWarning& w : result.warnings)
    EXPECT_FALSE(w.hindi.isEmpty()) << w.message.toStdString();
  EXPECT_EQ(hindiOf("No available teacher for \"Maths\" — Class_3, Monday period 2. Assigned to AI Teacher."),
            "\"Maths\" के लिए कोई शिक्षक खाली नहीं — Class_3, सोमवार का period 2। AI टीचर को दिया गया।");

  GeneratedSchedules schedules;
  WeekSchedule week;
  QList<Period> day;
  for (int i = 1; i <= 7; ++i) {
    Period p;
    p.number = i;
    p.subject = "Maths";
    p.teacherName = "Mrs. Rao";
    day << p;
  }
  week.set(2, day);
  schedules.set("Class_8", week);
  const QList<GeneratorWarning> workload = AutoTimetableGeneratorService::checkWorkload(schedules);
  ASSERT_EQ(workload.size(), 1);
  EXPECT_EQ(workload[0].hindi, "Mrs. Rao के बुधवार को लगातार 6 से ज़्यादा period हैं — बीच में एक खाली period रखें।");
}

TEST(GeneratorServiceTest, ClassesWithoutLoadsOrTeachingSlots) {
  // No requirements: no week at all, so a save leaves the stored one alone.
  GeneratorResult result = run({"Class_1", "Class_2"}, everyDay("TT"),
                               {{"Class_2", load({{"Maths", 1}})}, {"Class_3", load({{"Maths", 1}})}});
  EXPECT_EQ(result.schedules.find("Class_1"), nullptr);
  ASSERT_NE(result.schedules.find("Class_2"), nullptr);
  EXPECT_EQ(result.schedules.size(), 1);
  EXPECT_EQ(messages(result.warnings).first(),
            "Class_1: No subject requirements set — this class was left unchanged.");

  // A frame without teaching frameSlots: every day as the frame, and every day with a pool notes it.
  const WeekSchedule frame = everyDay("ABGE");
  result = run({"Class_8"}, frame, {{"Class_8", load({{"Art", 4}})}});
  for (int d = 0; d < 6; ++d) EXPECT_EQ(*result.schedules.find("Class_8")->find(d), *frame.find(d));
  EXPECT_EQ(result.warnings.size(), 4);

  // A day missing from the frame is a day without periods, yet the class has all six days.
  WeekSchedule weekdays;
  for (int d = 0; d < 5; ++d) weekdays.set(d, frameDay("T"));
  result = run({"Class_8"}, weekdays, {{"Class_8", load({{"Art", 5}})}});
  ASSERT_NE(result.schedules.find("Class_8")->find(5), nullptr);
  EXPECT_TRUE(result.schedules.find("Class_8")->find(5)->isEmpty());
  EXPECT_TRUE(result.warnings.isEmpty());
}

class GeneratorTeachersTest : public ::testing::Test {
 protected:
  const WeekSchedule frame = TimetableNotifier::_defaultTimetable("Class_8").schedule;
  const QHash<QString, QList<SubjectRequirement>> maths{{"Class_6", load({{"Maths", 6}})},
                                                        {"Class_3", load({{"Maths", 6}})}};

  static const Period& mondayPeriod(const GeneratorResult& result, const QString& className, int number) {
    return (*result.schedules.find(className)->find(0))[number - 1];
  }
};

TEST_F(GeneratorTeachersTest, TheFirstClassGetsTheTeacherTheSecondTheAiTeacher) {
  const QList<TeacherSubjects> roster{{"", "A", {"Maths"}}};
  const GeneratorResult result = run({"Class_6", "Class_3"}, frame, maths, roster);
  EXPECT_EQ(mondayPeriod(result, "Class_6", 2).subject, "Maths");
  EXPECT_EQ(mondayPeriod(result, "Class_6", 2).teacherName, "A");
  EXPECT_EQ(mondayPeriod(result, "Class_3", 2).teacherName, "AI Teacher");
  EXPECT_TRUE(messages(result.warnings)
                  .contains("Class_3: No available teacher for \"Maths\" — Class_3, Monday period 2. "
                            "Assigned to AI Teacher."));
  // The order of the classes given is the only priority.
  const GeneratorResult reversed = run({"Class_3", "Class_6"}, frame, maths, roster);
  EXPECT_EQ(mondayPeriod(reversed, "Class_3", 2).teacherName, "A");
  EXPECT_EQ(mondayPeriod(reversed, "Class_6", 2).teacherName, "AI Teacher");
  // The same inputs give the same result, notes included.
  EXPECT_EQ(run({"Class_6", "Class_3"}, frame, maths, roster), result);
}

TEST_F(GeneratorTeachersTest, WhoMatchesASubjectAndWhomALeaveBlocks) {
  struct Case {
    const char* what;
    QList<TeacherSubjects> roster;
    QSet<QString> unavailable;
    const char* monday;     // Class_6's teacher of Monday period 2
    const char* wednesday;  // and of Wednesday's
  };
  const Case cases[] = {
      {"a roster subject in another case with a blank", {{"", "A", {" maths"}}}, {}, "A", "A"},
      {"a subject nobody lists", {{"", "A", {"Hindi"}}}, {}, "AI Teacher", "AI Teacher"},
      {"a leave under a name one dot apart", {{"", "A", {"Maths"}}}, {"A.|0", "A |0"}, "A", "A"},
      {"a leave on Wednesday passes to the next teacher that day only",
       {{"", "A", {"Maths"}}, {"", "B", {"Maths"}}},
       {"A|2"},
       "A",
       "B"},
  };
  for (const Case& c : cases) {
    const GeneratorResult result =
        run({"Class_6"}, frame, {{"Class_6", maths.value("Class_6")}}, c.roster, c.unavailable);
    const WeekSchedule& week = *result.schedules.find("Class_6");
    EXPECT_EQ((*week.find(0))[1].teacherName, c.monday) << c.what;
    EXPECT_EQ((*week.find(2))[1].teacherName, c.wednesday) << c.what;
  }
}

TEST_F(GeneratorTeachersTest, NoTeacherIsInTwoClassesAtOnceNorOnALeaveDay) {
  const QList<TeacherSubjects> roster{
      {"", "A", {"Maths", "Science"}}, {"", "B", {"Maths"}}, {"", "C", {"Science", "Hindi"}}};
  QHash<QString, QList<SubjectRequirement>> loads;
  const QStringList classes{"Class_1", "Class_2", "Class_3", "Class_4"};
  for (const QString& c : classes)
    loads.insert(c, load({{"Maths", 12}, {"Science", 12}, {"Hindi", 6}, {"Art", 6}}));
  const GeneratorResult result = run(classes, frame, loads, roster, {"A|1", "C|4"});
  QSet<QString> taken;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      for (const Period& p : periods) {
        if (p.teacherName.isEmpty() || p.isTaughtByAiTeacher()) continue;
        const QString slot = p.teacherName + QLatin1Char('|') + QString::number(day) + QLatin1Char('|') +
                             QString::number(p.startHour * 60 + p.startMinute);
        EXPECT_FALSE(taken.contains(slot)) << slot.toStdString();
        taken.insert(slot);
        EXPECT_FALSE((p.teacherName == "A" && day == 1) || (p.teacherName == "C" && day == 4))
            << slot.toStdString();
      }
    }
  }
  EXPECT_FALSE(taken.isEmpty());
}

// A generated day of seven periods from a pattern of teachers: 'a' and 'b' named teachers, 'i' the AI
// teacher, '-' nobody, 'g' a games period of 'a', '|' a break.
QList<Period> workloadDay(const char* pattern) {
  QList<Period> day;
  for (const char* c = pattern; *c; ++c) {
    Period p = timedPeriod(static_cast<int>(day.size()) + 1, "Lesson", 8 + static_cast<int>(day.size()), 0,
                           8 + static_cast<int>(day.size()), 45);
    p.isBreak = *c == '|';
    p.isGame = *c == 'g';
    p.teacherName = *c == 'a' || *c == 'g' ? QStringLiteral("Mr A")
                    : *c == 'b'            ? QStringLiteral("Ms B")
                    : *c == 'i'            ? QStringLiteral(" AI Teacher")
                                           : QString();
    day << p;
  }
  return day;
}

TEST(GeneratorWorkloadTest, RunsOfMoreThanSixPeriodsWithOneTeacher) {
  struct Case {
    const char* what;
    QList<const char*> classes;  // Monday of each class
    QStringList notes;
  };
  const QString mrA = QStringLiteral(
      "Mr A has more than 6 back-to-back periods on Monday — consider a free period in between.");
  const Case cases[] = {
      {"seven in a row, one of them games", {"aaagaaa"}, {"Class_1: " + mrA}},
      {"the same run in a second class that day", {"aaagaaa", "aaaaaaa"}, {"Class_1: " + mrA}},
      {"the second class alone has it", {"aaabaaa", "aaaaaaaa"}, {"Class_2: " + mrA}},
      {"seven with the AI teacher", {"iiiiiii"}, {}},
      {"seven without a teacher", {"-------"}, {}},
      {"four and three with a break between", {"aaaa|aaa"}, {}},
      {"six only", {"aaaaaa"}, {}},
  };
  for (const Case& c : cases) {
    GeneratedSchedules schedules;
    int n = 1;
    for (const char* monday : c.classes) {
      WeekSchedule week;
      week.set(0, workloadDay(monday));
      schedules.set(QStringLiteral("Class_") + QString::number(n++), week);
    }
    EXPECT_EQ(messages(AutoTimetableGeneratorService::checkWorkload(schedules)), c.notes) << c.what;
  }
}

}  // namespace

namespace {

// The hard rules of a result, broken ones as texts: a named teacher twice at one day and start minute
// (periods left as the frame included), on a leave day, or teaching a subject they do not list; a
// frame slot changed in kind, time or room.
QStringList brokenRules(const GeneratorResult& result, const WeekSchedule& frame,
                        const QList<TeacherSubjects>& roster, const QSet<QString>& unavailable) {
  QStringList broken;
  QSet<QString> taken;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      const QList<Period>* frameDay = frame.find(day);
      if (periods.size() != (frameDay ? frameDay->size() : 0)) broken << className + ": slots lost or gained";
      for (qsizetype i = 0; i < periods.size() && frameDay && i < frameDay->size(); ++i) {
        const Period& p = periods[i];
        const Period& slot = (*frameDay)[i];
        if (p.startTime() != slot.startTime() || p.number != slot.number || p.room != slot.room ||
            p.isBreak != slot.isBreak || p.isAssembly != slot.isAssembly)
          broken << className + ": a frame slot changed";
        if (p.isBreak || p.isAssembly || p.isGame || p.isExam) continue;
        if (p.teacherName.trimmed().isEmpty() || p.isTaughtByAiTeacher()) continue;
        const QString at = p.teacherName + QLatin1Char('|') + QString::number(day);
        const QString slotKey = at + QLatin1Char('|') + QString::number(p.startHour * 60 + p.startMinute);
        if (taken.contains(slotKey)) broken << slotKey + ": twice at once";
        taken.insert(slotKey);
        if (unavailable.contains(at)) broken << at + ": on leave";
        const bool frameKept = p == slot;
        bool qualified = frameKept;
        for (const TeacherSubjects& t : roster) {
          if (t.name != p.teacherName) continue;
          for (const QString& s : t.subjects)
            qualified = qualified || s.trimmed().toLower() == p.subject.toLower();
        }
        if (!qualified) broken << slotKey + ": does not teach " + p.subject;
      }
    }
  }
  return broken;
}

// The subjects of a class's day, sorted: the day's share of the load, wherever its slots put them.
QStringList daysShare(const GeneratorResult& result, const QString& className, int day) {
  QStringList out = taught(result, className, day);
  out.sort();
  return out;
}

int aiPeriods(const GeneratorResult& result) {
  int ai = 0;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& day : week.days()) {
      ai += static_cast<int>(std::count_if(day.second.begin(), day.second.end(),
                                           [](const Period& p) { return p.isTaughtByAiTeacher(); }));
    }
  }
  return ai;
}

// Four classes entered with the same load, so all four ask for one subject at one time; two teachers
// per subject, one of each subject on leave on Wednesday.
class GeneratorSecondPassTest : public ::testing::Test {
 protected:
  const WeekSchedule frame = everyDay("TTBTT");
  const QStringList classes{"Class_1", "Class_2", "Class_3", "Class_4"};
  const QList<SubjectRequirement> sameLoad = load({{"Hindi", 6}, {"Art", 6}, {"Music", 6}, {"Sanskrit", 6}});
  QList<TeacherSubjects> roster;
  QSet<QString> unavailable;

  void SetUp() override {
    for (const char* subject : {"Hindi", "Art", "Music", "Sanskrit"}) {
      for (int n = 1; n <= 2; ++n) {
        const QString name = QString::fromLatin1(subject) + QStringLiteral(" teacher ") + QString::number(n);
        roster.append({"", name, {QString::fromLatin1(subject)}});
        if (n == 1) unavailable.insert(name + QStringLiteral("|2"));
      }
    }
  }

  QHash<QString, QList<SubjectRequirement>> loads() const {
    QHash<QString, QList<SubjectRequirement>> out;
    for (const QString& c : classes) out.insert(c, sameLoad);
    return out;
  }
};

TEST_F(GeneratorSecondPassTest, StaffsEveryPeriodTheRosterCanStaffWithinEachDaysShare) {
  const GeneratorResult result = run(classes, frame, loads(), roster, unavailable);
  EXPECT_EQ(brokenRules(result, frame, roster, unavailable), QStringList());
  EXPECT_EQ(aiPeriods(result), 0);
  EXPECT_TRUE(result.warnings.isEmpty()) << messages(result.warnings).join('\n').toStdString();
  EXPECT_TRUE(result.open.isEmpty());
  // The first fill staffs two of the four classes at each period (one on Wednesday), the second the rest.
  EXPECT_EQ(result.completedBySecondPass, 2 * 4 * 5 + 3 * 4);
  const QStringList share{"Art", "Hindi", "Music", "Sanskrit"};
  for (const QString& c : classes) {
    for (int d = 0; d < 6; ++d) EXPECT_EQ(daysShare(result, c, d), share) << c.toStdString() << " day " << d;
  }
  EXPECT_EQ(run(classes, frame, loads(), roster, unavailable), result);
}

TEST_F(GeneratorSecondPassTest, ASubjectShortOfTeacherPeriodsGetsItsExactShortfall) {
  // One Hindi teacher left, off on Wednesday: four Hindi periods a day for four slots, none on Wednesday.
  roster.removeIf([](const TeacherSubjects& t) { return t.name == "Hindi teacher 2"; });
  roster.append({"", "Hindi teacher 2", {"Art"}});
  const GeneratorResult result = run(classes, frame, loads(), roster, unavailable);
  EXPECT_EQ(brokenRules(result, frame, roster, unavailable), QStringList());
  EXPECT_EQ(aiPeriods(result), 4);
  ASSERT_EQ(result.open.size(), 4);
  for (const GeneratorOpenPeriod& open : result.open) {
    EXPECT_EQ(open.day, 2);
    EXPECT_EQ(open.subject, "Hindi");
    EXPECT_EQ(open.reason, GeneratorOpenPeriod::Reason::NoTeacherFree);
  }
  const QStringList notes = messages(result.warnings);
  EXPECT_EQ(
      notes.last(),
      "Class_1: Not enough teachers for \"Hindi\" on Wednesday: 4 period(s) needed, 0 teacher-period(s) free "
      "— 4 period(s) assigned to AI Teacher.");
  EXPECT_EQ(notes.filter("No available teacher for \"Hindi\"").size(), 4);
  EXPECT_EQ(notes.size(), 5);

  // Six classes: two Hindi periods a day more than the four slots of its one teacher, exactly two short.
  QHash<QString, QList<SubjectRequirement>> more = loads();
  more.insert("Class_5", sameLoad);
  more.insert("Class_6", sameLoad);
  const GeneratorResult tight = run(classes + QStringList{"Class_5", "Class_6"}, frame, more, roster, {});
  EXPECT_EQ(brokenRules(tight, frame, roster, {}), QStringList());
  EXPECT_EQ(aiPeriods(tight), 2 * 6);
  EXPECT_EQ(messages(tight.warnings).filter("Not enough teachers").size(), 6);
  // Under the first class with a Hindi period left open that day.
  EXPECT_EQ(messages(tight.warnings).filter("Not enough").first(),
            "Class_5: Not enough teachers for \"Hindi\" on Monday: 6 period(s) needed, 4 teacher-period(s) "
            "free — 2 "
            "period(s) assigned to AI Teacher.");
}

TEST(GeneratorLeftAsTest, AFrameTeacherIsNeverInTwoPlacesNorOnALeaveDay) {
  // One lesson a day: the second slot of each day is left as the frame has it, with "Frame Teacher".
  const WeekSchedule frame = everyDay("TT");
  const QHash<QString, QList<SubjectRequirement>> loads{{"Class_1", load({{"Hindi", 6}})},
                                                        {"Class_2", load({{"Hindi", 6}})}};
  const QList<TeacherSubjects> roster{{"", "H1", {"Hindi"}}, {"", "H2", {"Hindi"}}};
  struct Case {
    const char* what;
    QStringList classes;
    QSet<QString> unavailable;
    QStringList mondayTeachers;  // of the left slot, class by class
    QStringList notes;           // beyond the "left as" ones
  };
  const QString busy = QStringLiteral(
      "Class_2: Frame Teacher already teaches another class at that time — Class_2, Monday period 2 was left "
      "as "
      "\"Frame\" without a teacher.");
  const QString leave = QStringLiteral(
      "Class_1: Frame Teacher is on leave on Monday — Class_1, Monday period 2 was left as \"Frame\" without "
      "a "
      "teacher.");
  const Case cases[] = {
      {"one class keeps the frame's teacher", {"Class_1"}, {}, {"Frame Teacher"}, {}},
      {"the second class at that time does not", {"Class_1", "Class_2"}, {}, {"Frame Teacher", ""}, {busy}},
      {"nor a class on the teacher's leave day", {"Class_1"}, {"Frame Teacher|0"}, {""}, {leave}},
  };
  for (const Case& c : cases) {
    const GeneratorResult result = run(c.classes, frame, loads, roster, c.unavailable);
    EXPECT_EQ(brokenRules(result, frame, roster, c.unavailable), QStringList()) << c.what;
    QStringList monday;
    for (const QString& className : c.classes)
      monday << (*result.schedules.find(className)->find(0))[1].teacherName;
    EXPECT_EQ(monday, c.mondayTeachers) << c.what;
    QStringList notes = messages(result.warnings).filter("without a teacher");
    EXPECT_EQ(notes.filter("Monday"), c.notes) << c.what;
    // The Part's own note stays for every left slot.
    EXPECT_EQ(messages(result.warnings).filter("— left as \"Frame\".").size(), 6 * c.classes.size())
        << c.what;
  }
  // A roster teacher kept in a left slot is not given a lesson of another class at that time.
  const QList<TeacherSubjects> frameTeacherTeaches{{"", "Frame Teacher", {"Hindi"}}};
  const GeneratorResult result =
      run({"Class_1", "Class_2"}, frame,
          {{"Class_1", load({{"Hindi", 6}})}, {"Class_2", load({{"Hindi", 12}})}}, frameTeacherTeaches, {});
  EXPECT_EQ(brokenRules(result, frame, frameTeacherTeaches, {}), QStringList());
  EXPECT_EQ((*result.schedules.find("Class_1")->find(0))[1].teacherName, "Frame Teacher");
  EXPECT_EQ((*result.schedules.find("Class_2")->find(0))[1].teacherName, "AI Teacher");
}

}  // namespace

namespace {

TEST(GeneratorSecondPassSpacingTest, SwapsKeepHeavySubjectsApartWhereAnotherSwapStaffsAsMuch) {
  // Both classes' days: Maths, English, Hindi, Science, with one teacher a subject, so every lesson of
  // Class_2 must move. Several orders staff them all; some put three heavy subjects in a row.
  const auto four = load({{"Maths", 6}, {"English", 6}, {"Hindi", 6}, {"Science", 6}});
  const GeneratorResult result =
      run({"Class_1", "Class_2"}, everyDay("TTTT"), {{"Class_1", four}, {"Class_2", four}});
  EXPECT_TRUE(result.warnings.isEmpty()) << messages(result.warnings).join('\n').toStdString();
  for (int d = 0; d < 6; ++d) {
    EXPECT_EQ(taught(result, "Class_1", d), (QStringList{"Maths", "English", "Hindi", "Science"}));
    const QStringList day = taught(result, "Class_2", d);
    ASSERT_EQ(day.size(), 4);
    for (int i = 2; i < 4; ++i) {
      EXPECT_FALSE(isHeavySubject(day[i - 2]) && isHeavySubject(day[i - 1]) && isHeavySubject(day[i]))
          << day.join(", ").toStdString();
    }
  }
}

}  // namespace
