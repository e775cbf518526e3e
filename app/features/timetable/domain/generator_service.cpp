#include "features/timetable/domain/generator_service.h"

#include "features/timetable/domain/period.h"

#include <QHashFunctions>

#include <array>
#include <utility>

namespace {

constexpr int kGeneratorDays = 6;
// More periods in a row than this with one teacher is a workload note.
constexpr int kLongestRun = 6;

// A teacher taken at one day and start minute, shared by every class of a run.
struct GeneratorBusySlot {
  QString name;
  int day = 0;
  int startMinute = 0;
  bool operator==(const GeneratorBusySlot&) const = default;
};

size_t qHash(const GeneratorBusySlot& slot, size_t seed = 0) {
  return qHashMulti(seed, slot.name, slot.day, slot.startMinute);
}

bool isGeneratorTeachingSlot(const Period& p) {
  return !p.isBreak && !p.isAssembly && !p.isGame && !p.isExam;
}

QString generatorQuoted(const QString& subject) {
  return QLatin1Char('"') + subject + QLatin1Char('"');
}

QString rosterSubjectKey(const QString& subject) {
  return subject.trimmed().toLower();
}

// The heavy flags of the last two subjects placed since the day began or the last non-teaching slot,
// oldest first.
class RecentWeight {
 public:
  void clear() { m_held = 0; }
  bool twoHeavy() const { return m_held == 2 && m_flags[0] && m_flags[1]; }
  void push(bool heavy) {
    if (m_held < 2) {
      m_flags[static_cast<size_t>(m_held++)] = heavy;
    } else {
      m_flags[0] = m_flags[1];
      m_flags[1] = heavy;
    }
  }

 private:
  std::array<bool, 2> m_flags{};
  int m_held = 0;
};

qsizetype chooseFromPool(const QStringList& pool, const RecentWeight& recent) {
  if (!recent.twoHeavy()) return 0;
  for (qsizetype i = 0; i < pool.size(); ++i) {
    if (!isHeavySubject(pool[i])) return i;
  }
  return 0;
}

QString leftoverSubjects(const QStringList& pool) {
  QStringList distinct;
  for (const QString& s : pool) {
    if (!distinct.contains(s)) distinct << s;
  }
  return distinct.join(QStringLiteral(", "));
}

}  // namespace

struct AutoTimetableGeneratorService::Run {
  const QSet<QString>& unavailable;
  const QList<TeacherSubjects>& roster;
  // Roster positions by trimmed, lower-cased subject, in roster order.
  QHash<QString, QList<qsizetype>> candidates;
  QSet<GeneratorBusySlot> busy;

  Run(const QList<TeacherSubjects>& r, const QSet<QString>& u) : unavailable(u), roster(r) {
    for (qsizetype i = 0; i < roster.size(); ++i) {
      for (const QString& subject : roster[i].subjects) {
        QList<qsizetype>& list = candidates[rosterSubjectKey(subject)];
        if (list.isEmpty() || list.last() != i) list.append(i);
      }
    }
  }
};

bool isHeavySubject(const QString& subject) {
  const QString s = subject.toLower();
  for (const char16_t* word : {u"math", u"science", u"english", u"गणित", u"विज्ञान"}) {
    if (s.contains(QStringView(word))) return true;
  }
  return false;
}

QString AutoTimetableGeneratorService::dayName(int day) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (day < 0 || day >= kGeneratorDays) return QString::number(day);
  return QString::fromLatin1(kNames[day]);
}

std::optional<QString> AutoTimetableGeneratorService::_assignTeacher(Run& run, int day, int startMinute,
                                                                     const QString& subject) {
  const auto found = run.candidates.constFind(rosterSubjectKey(subject));
  if (found == run.candidates.constEnd()) return std::nullopt;
  const QString dayKey = QLatin1Char('|') + QString::number(day);
  for (qsizetype index : *found) {
    const QString& name = run.roster[index].name;
    if (run.unavailable.contains(name + dayKey)) continue;
    GeneratorBusySlot slot{name, day, startMinute};
    if (run.busy.contains(slot)) continue;
    run.busy.insert(std::move(slot));
    return name;
  }
  return std::nullopt;
}

GeneratorResult AutoTimetableGeneratorService::generate(
    const QStringList& classNames, const WeekSchedule& frame,
    const QHash<QString, QList<SubjectRequirement>>& requirements, const QList<TeacherSubjects>& roster,
    const QSet<QString>& unavailable) {
  GeneratorResult result;
  Run run(roster, unavailable);
  auto warn = [&result](const QString& className, QString message) {
    result.warnings.append({className, std::move(message)});
  };

  for (const QString& className : classNames) {
    const QList<SubjectRequirement> load = requirements.value(className);
    if (load.isEmpty()) {
      warn(className, QStringLiteral("No subject requirements set — this class was left unchanged."));
      continue;
    }
    std::array<QStringList, kGeneratorDays> pools;
    qsizetype dealt = 0;
    for (const SubjectRequirement& r : load) {
      for (int k = 0; k < r.periodsPerWeek; ++k)
        pools[static_cast<size_t>(dealt++ % kGeneratorDays)] << r.subject;
    }

    WeekSchedule week;
    for (int d = 0; d < kGeneratorDays; ++d) {
      QStringList& pool = pools[static_cast<size_t>(d)];
      QList<Period> day;
      RecentWeight recent;
      static const QList<Period> kNoPeriods;
      const QList<Period>* frameDay = frame.find(d);
      for (const Period& slot : frameDay ? *frameDay : kNoPeriods) {
        if (!isGeneratorTeachingSlot(slot)) {
          day.append(slot);
          recent.clear();
          continue;
        }
        if (pool.isEmpty()) {
          day.append(slot);
          warn(className,
               QStringLiteral("No more required subjects to place for %1 on %2, period %3 — left as %4.")
                   .arg(className, dayName(d), QString::number(slot.number), generatorQuoted(slot.subject)));
          continue;
        }
        const QString subject = pool.takeAt(chooseFromPool(pool, recent));
        const int startMinute = slot.startHour * 60 + slot.startMinute;
        std::optional<QString> teacher = _assignTeacher(run, d, startMinute, subject);
        if (!teacher) {
          warn(className,
               QStringLiteral("No available teacher for %1 — %2, %3 period %4. Assigned to AI Teacher.")
                   .arg(generatorQuoted(subject), className, dayName(d), QString::number(slot.number)));
          teacher = QString::fromLatin1(kAiTeacherName);
        }
        Period placed;
        placed.number = slot.number;
        placed.subject = subject;
        placed.teacherName = *teacher;
        placed.startHour = slot.startHour;
        placed.startMinute = slot.startMinute;
        placed.endHour = slot.endHour;
        placed.endMinute = slot.endMinute;
        placed.room = slot.room;
        day.append(std::move(placed));
        recent.push(isHeavySubject(subject));
      }
      if (!pool.isEmpty()) {
        warn(className,
             QStringLiteral("%1 period(s) of %2 for %3 could not fit into %4 — not enough periods that "
                            "day for the requested weekly load.")
                 .arg(QString::number(pool.size()), leftoverSubjects(pool), className, dayName(d)));
      }
      week.set(d, std::move(day));
    }
    result.schedules.set(className, std::move(week));
  }
  return result;
}

QList<GeneratorWarning> AutoTimetableGeneratorService::checkWorkload(const GeneratedSchedules& schedules) {
  QList<GeneratorWarning> warnings;
  QSet<QString> reported;
  for (const auto& [className, week] : schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      std::optional<QString> current;
      int count = 0;
      for (const Period& p : periods) {
        if (p.isBreak || p.isAssembly) {
          current.reset();
          count = 0;
          continue;
        }
        if (current && p.teacherName == *current) {
          ++count;
        } else {
          current = p.teacherName;
          count = 1;
        }
        // Periods without a teacher are nobody's run.
        if (count <= kLongestRun || current->trimmed().isEmpty() || isTaughtByAiTeacher(*current)) continue;
        const QString key = *current + QLatin1Char('|') + QString::number(day);
        if (reported.contains(key)) continue;
        reported.insert(key);
        warnings.append({className, *current + QStringLiteral(" has more than 6 back-to-back periods on ") +
                                        dayName(day) +
                                        QStringLiteral(" — consider a free period in between.")});
      }
    }
  }
  return warnings;
}
