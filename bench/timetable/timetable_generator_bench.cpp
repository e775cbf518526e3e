// The automatic timetable generator, run on the UI thread when "Generate" is pressed. Budgets (Release,
// one core), generation and the workload check together:
//   12 classes, six days of ten periods, a roster of 30 teachers                 < 5 ms
//   40 classes, 48 teaching periods a week (eight a day), 80 teachers, 5 leaves  < 100 ms
//   the school shapes below, each fully staffed                                 < 200 ms
//   the same school with 12 teachers, which no timetable can staff               < 200 ms
// Each benchmark also checks its result: no teacher twice at one day and start minute, none on a leave
// day, the frame's times and non-teaching slots unchanged, no subject placed more often than its load,
// and no period left to the AI teacher beyond what the roster provably cannot give (a subject needing
// more periods on a day than its free teachers have).
//
// The school shapes: 40 classes, six days of eight periods, every class eight subjects of six periods
// (every period taught), 80 teachers of two subjects each (20 per subject); the office enters one load
// for every class (the same subject order) or rotates it class by class; nobody on leave, 50 teachers
// off on one or two whole days, or every teacher off on two whole days. When FET's command-line solver
// (`fet-cl`) is installed, each shape is also written as a .fet file and solved by it once in the same
// run, its time printed beside ours. FET places lessons whose teachers are given, so each day's lessons
// get their teachers first (the least loaded free qualified teacher, at most one a period per day), a
// problem FET can always solve; it then only finds the times.
#include "features/timetable/domain/generator_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace {

struct Workload {
  QStringList classes;
  WeekSchedule frame;
  QHash<QString, QList<SubjectRequirement>> requirements;
  QList<TeacherSubjects> roster;
  QSet<QString> unavailable;
};

// An assembly, `lessons` teaching periods of 40 minutes with a break after the first half, from 08:00.
QList<Period> benchDay(int lessons) {
  QList<Period> day;
  int clock = 8 * 60;
  auto add = [&](const char* subject, int minutes, bool isBreak, bool isAssembly) {
    Period p;
    p.number = static_cast<int>(day.size()) + 1;
    p.subject = QString::fromLatin1(subject);
    p.startHour = clock / 60;
    p.startMinute = clock % 60;
    clock += minutes;
    p.endHour = clock / 60;
    p.endMinute = clock % 60;
    p.isBreak = isBreak;
    p.isAssembly = isAssembly;
    p.room = QStringLiteral("Room ") + QString::number(p.number);
    day << p;
  };
  add("Assembly", 20, false, true);
  for (int i = 0; i < lessons; ++i) {
    add("Period", 40, false, false);
    if (i + 1 == lessons / 2) add("Break", 20, true, false);
  }
  return day;
}

Workload makeWorkload(int classes, int lessonsPerDay, int teachers, const QList<SubjectRequirement>& load,
                      const QSet<QString>& unavailable) {
  Workload w;
  for (int d = 0; d < 6; ++d) w.frame.set(d, benchDay(lessonsPerDay));
  for (int c = 0; c < classes; ++c) {
    const QString name = QStringLiteral("Class_") + QString::number(c + 1);
    w.classes << name;
    w.requirements.insert(name, load);
  }
  // Each teacher takes one subject in turn, every third a second one: several candidates per subject.
  for (int t = 0; t < teachers; ++t) {
    const QString subject = load[t % load.size()].subject;
    QStringList subjects{subject};
    if (t % 3 == 0) subjects << load[(t + 1) % load.size()].subject;
    w.roster.append({QStringLiteral("staff_") + QString::number(t),
                     QStringLiteral("Teacher ") + QString::number(t), subjects});
  }
  w.unavailable = unavailable;
  return w;
}

// The first broken hard constraint, or none.
std::optional<std::string> violation(const Workload& w, const GeneratorResult& result) {
  QSet<QString> taken;
  for (const auto& [className, week] : result.schedules.entries()) {
    QHash<QString, int> placed;
    for (int d = 0; d < 6; ++d) {
      const QList<Period>& frame = *w.frame.find(d);
      const QList<Period>* day = week.find(d);
      if (!day || day->size() != frame.size())
        return className.toStdString() + ": a day lost or gained slots";
      for (qsizetype i = 0; i < frame.size(); ++i) {
        const Period& p = (*day)[i];
        const Period& slot = frame[i];
        const bool teaching = !slot.isBreak && !slot.isAssembly && !slot.isGame && !slot.isExam;
        if (!teaching && p != slot) return className.toStdString() + ": a non-teaching slot changed";
        if (p.number != slot.number || p.startTime() != slot.startTime() || p.endTime() != slot.endTime() ||
            p.room != slot.room)
          return className.toStdString() + ": a frame time changed";
        if (!teaching || p == slot) continue;
        ++placed[p.subject];
        if (p.isTaughtByAiTeacher()) continue;
        const QString busy = p.teacherName + QLatin1Char('|') + QString::number(d) + QLatin1Char('|') +
                             QString::number(p.startHour * 60 + p.startMinute);
        if (taken.contains(busy)) return busy.toStdString() + ": a teacher in two classes at once";
        taken.insert(busy);
        if (w.unavailable.contains(p.teacherName + QLatin1Char('|') + QString::number(d)))
          return busy.toStdString() + ": a teacher on a leave day";
      }
    }
    QHash<QString, int> allowed;
    for (const SubjectRequirement& r : w.requirements.value(className))
      allowed[r.subject] += r.periodsPerWeek;
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
      if (it.value() > allowed.value(it.key()))
        return className.toStdString() + ": more " + it.key().toStdString() + " than its load";
    }
  }
  return std::nullopt;
}

// Each class's load dealt over the days as the generator deals it: item j to day j mod 6.
QList<QList<QStringList>> dealtDays(const Workload& w) {
  QList<QList<QStringList>> out;
  for (const QString& c : w.classes) {
    QList<QStringList> days(6);
    int j = 0;
    for (const SubjectRequirement& r : w.requirements.value(c)) {
      for (int k = 0; k < r.periodsPerWeek; ++k) days[j++ % 6] << r.subject;
    }
    out << days;
  }
  return out;
}

int teachingSlots(const Workload& w, int day) {
  int n = 0;
  for (const Period& p : *w.frame.find(day))
    n += (!p.isBreak && !p.isAssembly && !p.isGame && !p.isExam) ? 1 : 0;
  return n;
}

bool teaches(const TeacherSubjects& t, const QString& subject) {
  for (const QString& s : t.subjects) {
    if (s.trimmed().compare(subject.trimmed(), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Periods no timetable can staff, per day the larger of two counts: what each subject needs beyond its
// free qualified teachers times the day's teaching slots, and what all lessons need beyond all free
// teachers times those slots.
int provableShortfall(const Workload& w) {
  const QList<QList<QStringList>> dealt = dealtDays(w);
  int shortfall = 0;
  for (int d = 0; d < 6; ++d) {
    const int lessonSlots = teachingSlots(w, d);
    QHash<QString, int> need;
    int lessons = 0;
    for (const QList<QStringList>& days : dealt) {
      const QStringList& pool = days[d];
      for (qsizetype i = 0; i < pool.size() && i < lessonSlots; ++i, ++lessons) ++need[pool[i]];
    }
    auto present = [&](const TeacherSubjects& t) {
      return !w.unavailable.contains(t.name + QLatin1Char('|') + QString::number(d));
    };
    int bySubject = 0;
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
      int periods = 0;
      for (const TeacherSubjects& t : w.roster)
        periods += teaches(t, it.key()) && present(t) ? lessonSlots : 0;
      bySubject += std::max(0, it.value() - periods);
    }
    int all = 0;
    for (const TeacherSubjects& t : w.roster) all += present(t) ? lessonSlots : 0;
    shortfall += std::max(bySubject, lessons - all);
  }
  return shortfall;
}

int aiPeriods(const GeneratorResult& result) {
  int ai = 0;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      for (const Period& p : periods) ai += p.isTaughtByAiTeacher() ? 1 : 0;
    }
  }
  return ai;
}

// Three heavy subjects in a row with no break between, which the first fill avoids where a day's share
// allows: how often a result has them.
int heavyRuns(const GeneratorResult& result) {
  int runs = 0;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      int inRow = 0;
      for (const Period& p : periods) {
        if (p.isBreak || p.isAssembly || p.isGame || p.isExam) {
          inRow = 0;
          continue;
        }
        inRow = isHeavySubject(p.subject) ? inRow + 1 : 0;
        runs += inRow >= 3 ? 1 : 0;
      }
    }
  }
  return runs;
}

// FET's time for the same problem, in milliseconds; none when it is not installed or found no timetable.
std::optional<double> fetMilliseconds(const Workload& w, std::string& note);

void runGenerator(benchmark::State& state, const Workload& w, bool withFet = false) {
  GeneratorResult result;
  for (auto _ : state) {
    result =
        AutoTimetableGeneratorService::generate(w.classes, w.frame, w.requirements, w.roster, w.unavailable);
    result.warnings << AutoTimetableGeneratorService::checkWorkload(result.schedules);
    benchmark::DoNotOptimize(result.warnings.size());
  }
  if (const std::optional<std::string> broken = violation(w, result)) {
    state.SkipWithError(broken->c_str());
    return;
  }
  const int ai = aiPeriods(result);
  const int impossible = provableShortfall(w);
  state.counters["classes"] = static_cast<double>(result.schedules.size());
  state.counters["notes"] = static_cast<double>(result.warnings.size());
  state.counters["ai_periods"] = ai;
  state.counters["second_pass"] = result.completedBySecondPass;
  state.counters["heavy_runs"] = heavyRuns(result);
  if (withFet) {
    std::string note;
    if (const std::optional<double> fet = fetMilliseconds(w, note)) state.counters["fet_ms"] = *fet;
    if (!note.empty()) state.SetLabel(note);
  }
  if (ai > impossible) {
    const std::string unstaffed =
        std::to_string(ai - impossible) + " period(s) left to the AI teacher that the roster could staff";
    state.SkipWithError(unstaffed.c_str());
  }
}

QList<SubjectRequirement> benchLoad(std::initializer_list<std::pair<const char*, int>> lines) {
  QList<SubjectRequirement> out;
  for (const auto& [subject, count] : lines) out.append({QString::fromLatin1(subject), count});
  return out;
}

void BM_TwelveClassesOfTenPeriods(benchmark::State& state) {
  const Workload w = makeWorkload(12, 10, 30,
                                  benchLoad({{"Maths", 10},
                                             {"English", 10},
                                             {"Science", 9},
                                             {"Hindi", 9},
                                             {"Social", 8},
                                             {"Computer", 5},
                                             {"Sanskrit", 5},
                                             {"Art", 2},
                                             {"Music", 2}}),
                                  {});
  runGenerator(state, w);
}
BENCHMARK(BM_TwelveClassesOfTenPeriods)->Unit(benchmark::kMillisecond);

void BM_FortyClassesFromEightyTeachers(benchmark::State& state) {
  const Workload w =
      makeWorkload(40, 8, 80,
                   benchLoad({{"Maths", 8},
                              {"English", 8},
                              {"Science", 7},
                              {"Hindi", 7},
                              {"Social", 6},
                              {"Computer", 4},
                              {"Sanskrit", 4},
                              {"Art", 2},
                              {"Music", 2}}),
                   {"Teacher 0|1", "Teacher 9|3", "Teacher 17|0", "Teacher 17|1", "Teacher 42|5"});
  runGenerator(state, w);
}
BENCHMARK(BM_FortyClassesFromEightyTeachers)->Unit(benchmark::kMillisecond);

// The school of the shapes. `rotated`: class c's load starts at subject c mod 8. `leaves`: 0 nobody,
// 1 teachers 0 to 49 off on one whole day (every other one on two), 2 every teacher off on two days.
Workload schoolShape(bool rotated, int leaves, int teachers = 80) {
  static const char* const kSubjects[] = {"Maths",  "English",  "Science",  "Hindi",
                                          "Social", "Sanskrit", "Computer", "Art"};
  Workload w;
  for (int d = 0; d < 6; ++d) w.frame.set(d, benchDay(8));
  for (int c = 0; c < 40; ++c) {
    const QString name = QStringLiteral("Class_") + QString::number(c + 1);
    w.classes << name;
    QList<SubjectRequirement> load;
    for (int k = 0; k < 8; ++k) load.append({QString::fromLatin1(kSubjects[(k + (rotated ? c : 0)) % 8]), 6});
    w.requirements.insert(name, load);
  }
  // Teacher t: subject t mod 8 and another one a block of eight teachers further on: each subject
  // taught by 20, in varied pairs.
  for (int t = 0; t < teachers; ++t) {
    const int first = t % 8;
    const int second = (first + 1 + (t / 8) % 7) % 8;
    w.roster.append({QStringLiteral("staff_") + QString::number(t),
                     QStringLiteral("Teacher ") + QString::number(t),
                     {QString::fromLatin1(kSubjects[first]), QString::fromLatin1(kSubjects[second])}});
  }
  auto off = [&w](int t, int day) {
    w.unavailable.insert(QStringLiteral("Teacher ") + QString::number(t) + QLatin1Char('|') +
                         QString::number(day));
  };
  for (int t = 0; t < teachers; ++t) {
    if (leaves == 1 && t < 50) {
      off(t, t % 6);
      if (t % 2 == 1) off(t, (t + 3) % 6);
    } else if (leaves == 2) {
      off(t, t % 6);
      off(t, (t % 6 + 1 + (t / 6) % 5) % 6);
    }
  }
  return w;
}

QString xmlText(const QString& text) {
  return text.toHtmlEscaped();
}

// The same problem as a .fet file: every dealt lesson one activity of one period, held to its day, with
// the teacher given as described at the top.
QString fetFile(const Workload& w) {
  QString out;
  out += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fet version=\"6.8.5\">\n"
      "<Institution_Name>Bench</Institution_Name>\n<Comments></Comments>\n");
  int hours = 0;
  for (int d = 0; d < 6; ++d) hours = std::max(hours, teachingSlots(w, d));
  out += QStringLiteral("<Days_List>\n<Number_of_Days>6</Number_of_Days>\n");
  for (int d = 0; d < 6; ++d) out += QStringLiteral("<Day><Name>D%1</Name></Day>\n").arg(d);
  out += QStringLiteral("</Days_List>\n<Hours_List>\n<Number_of_Hours>%1</Number_of_Hours>\n").arg(hours);
  for (int h = 0; h < hours; ++h) out += QStringLiteral("<Hour><Name>H%1</Name></Hour>\n").arg(h);
  out += QStringLiteral("</Hours_List>\n<Subjects_List>\n");
  QStringList subjects;
  for (const QString& c : w.classes) {
    for (const SubjectRequirement& r : w.requirements.value(c)) {
      if (!subjects.contains(r.subject)) subjects << r.subject;
    }
  }
  for (const QString& s : subjects)
    out += QStringLiteral("<Subject><Name>%1</Name></Subject>\n").arg(xmlText(s));
  out += QStringLiteral("</Subjects_List>\n<Activity_Tags_List>\n</Activity_Tags_List>\n<Teachers_List>\n");
  for (const TeacherSubjects& t : w.roster)
    out += QStringLiteral("<Teacher><Name>%1</Name></Teacher>\n").arg(xmlText(t.name));
  out += QStringLiteral("</Teachers_List>\n<Students_List>\n");
  for (const QString& c : w.classes)
    out += QStringLiteral("<Year><Name>%1</Name><Number_of_Students>0</Number_of_Students></Year>\n")
               .arg(xmlText(c));
  out += QStringLiteral("</Students_List>\n<Activities_List>\n");
  QString pins;
  const QList<QList<QStringList>> dealt = dealtDays(w);
  int id = 0;
  for (int d = 0; d < 6; ++d) {
    QList<int> load(w.roster.size(), 0);
    for (qsizetype c = 0; c < w.classes.size(); ++c) {
      const QStringList& pool = dealt[c][d];
      for (qsizetype i = 0; i < pool.size() && i < teachingSlots(w, d); ++i) {
        qsizetype best = -1;
        for (qsizetype t = 0; t < w.roster.size(); ++t) {
          const TeacherSubjects& teacher = w.roster[t];
          if (!teaches(teacher, pool[i]) || load[t] >= teachingSlots(w, d) ||
              w.unavailable.contains(teacher.name + QLatin1Char('|') + QString::number(d)))
            continue;
          if (best < 0 || load[t] < load[best]) best = t;
        }
        if (best < 0) continue;  // nobody can take it: not part of the problem for either solver
        ++load[best];
        ++id;
        out += QStringLiteral(
                   "<Activity><Teacher>%1</Teacher><Subject>%2</Subject><Students>%3</Students>"
                   "<Duration>1</Duration><Total_Duration>1</Total_Duration><Id>%4</Id>"
                   "<Activity_Group_Id>0</Activity_Group_Id><Active>true</Active><Comments></Comments>"
                   "</Activity>\n")
                   .arg(xmlText(w.roster[best].name), xmlText(pool[i]), xmlText(w.classes[c]),
                        QString::number(id));
        pins += QStringLiteral(
                    "<ConstraintActivityPreferredStartingTimes><Weight_Percentage>100</Weight_Percentage>"
                    "<Activity_Id>%1</Activity_Id><Number_of_Preferred_Starting_Times>%2"
                    "</Number_of_Preferred_Starting_Times>")
                    .arg(id)
                    .arg(teachingSlots(w, d));
        for (int h = 0; h < teachingSlots(w, d); ++h) {
          pins += QStringLiteral(
                      "<Preferred_Starting_Time><Preferred_Starting_Day>D%1</Preferred_Starting_Day>"
                      "<Preferred_Starting_Hour>H%2</Preferred_Starting_Hour></Preferred_Starting_Time>")
                      .arg(d)
                      .arg(h);
        }
        pins += QStringLiteral(
            "<Active>true</Active><Comments></Comments></ConstraintActivityPreferredStartingTimes>\n");
      }
    }
  }
  out += QStringLiteral(
      "</Activities_List>\n<Buildings_List>\n</Buildings_List>\n<Rooms_List>\n</Rooms_List>\n"
      "<Time_Constraints_List>\n<ConstraintBasicCompulsoryTime><Weight_Percentage>100"
      "</Weight_Percentage><Active>true</Active><Comments></Comments></ConstraintBasicCompulsoryTime>\n");
  out += pins;
  out += QStringLiteral(
      "</Time_Constraints_List>\n<Space_Constraints_List>\n<ConstraintBasicCompulsorySpace>"
      "<Weight_Percentage>100</Weight_Percentage><Active>true</Active><Comments></Comments>"
      "</ConstraintBasicCompulsorySpace>\n</Space_Constraints_List>\n</fet>\n");
  return out;
}

std::optional<double> fetMilliseconds(const Workload& w, std::string& note) {
  const QString fet = QStandardPaths::findExecutable(QStringLiteral("fet-cl"));
  if (fet.isEmpty()) {
    note = "FET (fet-cl) is not installed: its time is skipped";
    return std::nullopt;
  }
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("school.fet")));
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(fetFile(w).toUtf8()) < 0) {
    note = "could not write the .fet file";
    return std::nullopt;
  }
  file.close();
  QProcess tool;
  QElapsedTimer timer;
  timer.start();
  tool.start(
      fet, {QStringLiteral("--inputfile=") + file.fileName(),
            QStringLiteral("--outputdir=") + dir.filePath("out"), QStringLiteral("--timelimitseconds=120")});
  const bool finished = tool.waitForFinished(180000);
  const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  const QString log = QString::fromUtf8(tool.readAllStandardOutput());
  if (!finished || !log.contains(QStringLiteral("Simulation successful"))) {
    note = "FET found no timetable";
    return std::nullopt;
  }
  note = "FET " + std::to_string(static_cast<long long>(ms)) + " ms";
  return ms;
}

void registerSchoolShapes() {
  static const char* const kLeaves[] = {"NoLeaves", "FiftyOnLeave", "EveryoneTwoDaysOff"};
  for (int leaves = 0; leaves < 3; ++leaves) {
    for (bool rotated : {false, true}) {
      const std::string name =
          std::string("BM_School_") + kLeaves[leaves] + (rotated ? "_Rotated" : "_SameOrder");
      benchmark::RegisterBenchmark(name.c_str(), [rotated, leaves](benchmark::State& state) {
        static std::optional<Workload> w;
        w = schoolShape(rotated, leaves);
        runGenerator(state, *w, true);
      })->Unit(benchmark::kMillisecond);
    }
  }
  // A school that cannot be completed (three teachers of two subjects each per subject, off two days a
  // week): the second pass must give up within the same budget, leaving only what cannot be staffed.
  benchmark::RegisterBenchmark("BM_School_ShortOfTeachers", [](benchmark::State& state) {
    static std::optional<Workload> w;
    w = schoolShape(false, 2, 12);
    runGenerator(state, *w);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  registerSchoolShapes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
