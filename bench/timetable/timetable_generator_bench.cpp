// The automatic timetable generator, run on the UI thread when "Generate" is pressed. Budgets (Release,
// one core), generation and the workload check together:
//   12 classes, six days of ten periods, a roster of 30 teachers                 < 5 ms
//   40 classes, 48 teaching periods a week (eight a day), 80 teachers, 5 leaves  < 100 ms
// Each benchmark also checks its result: no teacher twice at one day and start minute, none on a leave
// day, the frame's times and non-teaching slots unchanged, no subject placed more often than its load.
#include "features/timetable/domain/generator_service.h"

#include <QHash>
#include <QSet>

#include <benchmark/benchmark.h>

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

void runGenerator(benchmark::State& state, const Workload& w) {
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
  int ai = 0;
  for (const auto& [className, week] : result.schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      for (const Period& p : periods) ai += p.isTaughtByAiTeacher() ? 1 : 0;
    }
  }
  state.counters["classes"] = static_cast<double>(result.schedules.size());
  state.counters["notes"] = static_cast<double>(result.warnings.size());
  state.counters["ai_periods"] = ai;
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

}  // namespace

BENCHMARK_MAIN();
