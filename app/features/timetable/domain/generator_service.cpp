/*
 * Builds the weeks of several classes on one shared frame week. A first pass deals each class's
 * subject load over six days and books teachers greedily, class after class, so earlier classes
 * choose first; GeneratorCompletion then reassigns teachers and swaps subjects among the placed
 * lessons. Only after that are the weeks, warnings and open periods written, because the plan
 * holds indices into the completion's lessons and not their final content. A separate check looks
 * through finished weeks for long runs with one teacher.
 */
#include "features/timetable/domain/generator_service.h"

#include "features/timetable/domain/generator_completion.h"
#include "features/timetable/domain/period.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// GeneratorCompletion finds a class's day at class index * 6 + day with a 6 of its own, so the two
// must stay equal.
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

// Must cover the same fields as operator==, or equal slots could land in different buckets and a
// booked teacher would look free.
size_t qHash(const GeneratorBusySlot& slot, size_t seed = 0) {
  return qHashMulti(seed, slot.name, slot.day, slot.startMinute);
}

bool isGeneratorTeachingSlot(const Period& p) {
  return !p.isBreak && !p.isAssembly && !p.isGame && !p.isExam;
}

QString generatorQuoted(const QString& subject) {
  return QLatin1Char('"') + subject + QLatin1Char('"');
}

// Lets " Maths" in a class's load match "maths" in the roster. Only the ends are trimmed; spaces
// inside the text still count.
QString rosterSubjectKey(const QString& subject) {
  return subject.trimmed().toLower();
}

// The heavy flags of the last two subjects placed since the day began or the last non-teaching slot,
// oldest first.
class RecentWeight {
 public:
  // Resetting the count is enough: the old flags are not read again until two pushes have
  // overwritten them.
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

// Returns a position in the pool. After two heavy subjects it is the first light one; if only
// heavy ones are left, the front is taken all the same. The pool Maths, English, Science, Hindi is
// placed as Maths, English, Hindi, Science. The pool must not be empty, since the result goes
// straight into takeAt().
qsizetype chooseFromPool(const QStringList& pool, const RecentWeight& recent) {
  if (!recent.twoHeavy()) return 0;
  for (qsizetype i = 0; i < pool.size(); ++i) {
    if (!isHeavySubject(pool[i])) return i;
  }
  return 0;
}

// Names each subject once, in pool order, while the count in the same warning comes from the pool
// itself: two Maths left over give "2" and a single "Maths".
QString leftoverSubjects(const QStringList& pool) {
  QStringList distinct;
  for (const QString& s : pool) {
    if (!distinct.contains(s)) distinct << s;
  }
  return distinct.join(QStringLiteral(", "));
}

}  // namespace

// Holds its two inputs by reference, so both must outlive it. It serves the first pass only; the
// second pass works from the completion's own tables.
struct AutoTimetableGeneratorService::Run {
  const QSet<QString>& unavailable;
  const QList<TeacherSubjects>& roster;
  // Roster positions by trimmed, lower-cased subject, in roster order.
  QHash<QString, QList<qsizetype>> candidates;
  // Filled by _assignTeacher and by the slots left with the reference class's teacher. Since it is
  // not reset between classes, no teacher is booked twice at one start minute.
  QSet<GeneratorBusySlot> busy;

  Run(const QList<TeacherSubjects>& r, const QSet<QString>& u) : unavailable(u), roster(r) {
    for (qsizetype i = 0; i < roster.size(); ++i) {
      for (const QString& subject : roster[i].subjects) {
        QList<qsizetype>& list = candidates[rosterSubjectKey(subject)];
        // A teacher may list both "Maths" and "maths", which share a key. Positions arrive in
        // rising order, so comparing with the last one is enough to keep each of them single.
        if (list.isEmpty() || list.last() != i) list.append(i);
      }
    }
  }
};

// Matches parts of words, so "Mathematics" and also "Social Science" count as heavy. The Hindi
// words are needed because subjects are kept in the language they were typed in.
bool isHeavySubject(const QString& subject) {
  const QString s = subject.toLower();
  for (const char16_t* word : {u"math", u"science", u"english", u"गणित", u"विज्ञान"}) {
    if (s.contains(QStringView(word))) return true;
  }
  return false;
}

// Day 0 is Monday. A day outside 0 to 5 comes back as its number, so a message can still be built.
QString AutoTimetableGeneratorService::dayName(int day) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (day < 0 || day >= kGeneratorDays) return QString::number(day);
  return QString::fromLatin1(kNames[day]);
}

QString AutoTimetableGeneratorService::hindiDayName(int day) {
  static const char* const kNames[] = {"सोमवार", "मंगलवार", "बुधवार", "गुरुवार", "शुक्रवार", "शनिवार"};
  if (day < 0 || day >= kGeneratorDays) return QString::number(day);
  return QString::fromUtf8(kNames[day]);
}

// Takes the first teacher in roster order who is neither on leave nor booked, and books that
// teacher in the same step, so a call is not a mere query. The leave set holds "name|day", with
// "|2" standing for Wednesday. No value means either that nobody teaches the subject or that
// everybody who does is taken; the caller treats both alike.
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
    // The slot may be moved away because `name` refers to the roster entry, not to the slot's
    // copy.
    run.busy.insert(std::move(slot));
    return name;
  }
  return std::nullopt;
}

namespace {

// What the first pass put in one frame slot of a class's day.
enum class PlannedKind : char { Copied, LeftAs, Lesson };
// Why a slot left as the reference class had it lost the reference class's teacher.
enum class FrameTeacherDropped : char { No, OnLeave, Busy };

// The defaults describe a non-teaching slot, which is why the first pass adds such a slot without
// setting anything.
struct PlannedSlot {
  PlannedKind kind = PlannedKind::Copied;
  int lesson = -1;  // index into the completion's lessons
  FrameTeacherDropped dropped = FrameTeacherDropped::No;
};

// For a generated class each day has exactly one planned slot per frame slot, in the same order;
// the writing loop pairs them by position. A class without a load keeps its days empty.
struct PlannedClass {
  QString name;
  bool generated = false;
  std::array<QList<PlannedSlot>, kGeneratorDays> days;
  std::array<QStringList, kGeneratorDays> leftovers;
};

// Numbers the distinct start minutes of a frame day's teaching slots in order (slots that start together
// are one period for the teachers) and gives each slot its number, -1 for a non-teaching slot. Returns
// how many there are.
int teachingGroups(const QList<Period>& frameDay, QList<int>& groupOfSlot) {
  QList<int> starts;
  groupOfSlot.clear();
  for (const Period& slot : frameDay) {
    if (!isGeneratorTeachingSlot(slot)) {
      groupOfSlot << -1;
      continue;
    }
    const int start = slot.startHour * 60 + slot.startMinute;
    // Starts of 9:00, 9:00 and 9:40 get the numbers 0, 0 and 1, and the result is 2. The numbers
    // later index the per-period teacher tables, so they must run from 0 without gaps.
    qsizetype g = starts.indexOf(start);
    if (g < 0) {
      g = starts.size();
      starts << start;
    }
    groupOfSlot << static_cast<int>(g);
  }
  return static_cast<int>(starts.size());
}

// For the standard containers, which take unsigned indices. The index must not be negative: -1,
// the mark for "no teacher" or "no lesson", would become a huge number.
size_t at(int index) {
  return static_cast<size_t>(index);
}

// Where a subject needs more periods on a day than its teachers are free for, the one number a school
// must change: that day's periods of the subject, the teacher-periods free for it, and the difference,
// all of which went to the AI teacher. Under the first class with such a period that day.
void warnShortfalls(const GeneratorCompletion& completion, const QStringList& classNames,
                    const QStringList& subjects, QList<GeneratorWarning>& warnings) {
  // Subject texts that differ only in case or outer spaces draw on the same teachers, so their
  // periods must be added up under one key before they are compared with what is free.
  QStringList keys;
  QList<int> keyOfSubject;
  for (const QString& subject : subjects) {
    const QString key = rosterSubjectKey(subject);
    qsizetype k = keys.indexOf(key);
    if (k < 0) {
      k = keys.size();
      keys << key;
    }
    keyOfSubject << static_cast<int>(k);
  }
  for (int d = 0; d < kGeneratorDays; ++d) {
    struct Need {
      int periods = 0;
      int subject = -1;    // a subject of the key, for its teachers and its name
      int firstOpen = -1;  // the first lesson of the key left to the AI teacher
    };
    QList<Need> needs(keys.size());
    QList<int> order;
    for (size_t i = 0; i < completion.lessons.size(); ++i) {
      const GeneratorCompletion::Lesson& l = completion.lessons[i];
      if (l.day != d) continue;
      Need& need = needs[keyOfSubject[l.subject]];
      // Records keys as they first turn up. Lessons are stored class by class, so the warnings of
      // a day follow the order of the classes, and the first open lesson belongs to the earliest
      // class that has one.
      if (need.periods++ == 0) order << keyOfSubject[l.subject];
      if (l.teacher < 0 && need.firstOpen < 0) {
        need.firstOpen = static_cast<int>(i);
        need.subject = l.subject;
      }
    }
    for (int k : order) {
      const Need& need = needs[k];
      if (need.firstOpen < 0) continue;
      // Counts one for each period in which a teacher who is not on leave is not held by a
      // left-over slot: two teachers over six periods, one of them held once, give 11. Time they
      // spend on other subjects is not subtracted.
      int free = 0;
      for (int t : completion.qualified[at(need.subject)]) {
        if (completion.onLeave[at(d)][at(t)]) continue;
        for (const std::vector<bool>& held : completion.held[at(d)]) free += held[at(t)] ? 0 : 1;
      }
      // An open lesson alone is not a shortfall: its teachers may be enough in number but clash in
      // time, and then only the warning for that single period is given. With 14 periods needed
      // and 11 free, at least 3 must stay open.
      if (need.periods <= free) continue;
      const GeneratorCompletion::Lesson& first = completion.lessons[at(need.firstOpen)];
      const QString subject = generatorQuoted(subjects[need.subject]);
      const QString needed = QString::number(need.periods);
      const QString freeText = QString::number(free);
      const QString toAi = QString::number(need.periods - free);
      // Passing all values to one arg() call fills the markers in a single pass, so a "%2" inside
      // a subject's name is left alone, and the Hindi text can use the same values in another
      // order.
      warnings.append(
          {classNames[first.classIndex],
           QStringLiteral("Not enough teachers for %1 on %2: %3 period(s) needed, %4 teacher-period(s) "
                          "free — %5 period(s) assigned to AI Teacher.")
               .arg(subject, AutoTimetableGeneratorService::dayName(d), needed, freeText, toAi),
           QStringLiteral("%2 को %1 के लिए शिक्षक कम हैं: %3 period चाहिए, शिक्षकों के %4 period खाली — %5 "
                          "period AI टीचर को दिए गए।")
               .arg(subject, AutoTimetableGeneratorService::hindiDayName(d), needed, freeText, toAi)});
    }
  }
}

}  // namespace

// The order of the stages matters: the frame's periods and the teachers are numbered first, since
// the tables are sized by them, then lessons are placed, then completed, then written out. The
// order of `classNames` decides who gets a scarce teacher in the first pass. Frame days beyond the
// six are not looked at.
GeneratorResult AutoTimetableGeneratorService::generate(
    const QStringList& classNames, const WeekSchedule& frame,
    const QHash<QString, QList<SubjectRequirement>>& requirements, const QList<TeacherSubjects>& roster,
    const QSet<QString>& unavailable) {
  Run run(roster, unavailable);
  // Static so that the pointers to it stay valid; a day missing from the frame is handled as a day
  // without slots, and its whole share of the load ends up as leftovers.
  static const QList<Period> kNoPeriods;
  std::array<const QList<Period>*, kGeneratorDays> frameDays{};
  std::array<QList<int>, kGeneratorDays> groupOfSlot;
  GeneratorCompletion completion;
  for (int d = 0; d < kGeneratorDays; ++d) {
    const QList<Period>* found = frame.find(d);
    frameDays[at(d)] = found ? found : &kNoPeriods;
    completion.groupsPerDay.push_back(teachingGroups(*frameDays[at(d)], groupOfSlot[at(d)]));
  }

  // The teachers by name (two roster lines of one name are one person), and the subjects by text.
  QHash<QString, int> teacherIndex;
  QStringList teacherNames;
  for (const TeacherSubjects& t : roster) {
    // Both passes rely on one index per person: with two indices the completion could put the same
    // teacher in two classes at once.
    if (teacherIndex.contains(t.name)) continue;
    teacherIndex.insert(t.name, static_cast<int>(teacherNames.size()));
    teacherNames << t.name;
  }
  const auto teacherCount = static_cast<size_t>(teacherNames.size());
  completion.teacherCount = static_cast<int>(teacherCount);
  for (int d = 0; d < kGeneratorDays; ++d) {
    std::vector<bool>& leave = completion.onLeave.emplace_back(teacherCount, false);
    for (size_t t = 0; t < teacherCount; ++t)
      leave[t] = unavailable.contains(teacherNames[static_cast<qsizetype>(t)] + QLatin1Char('|') +
                                      QString::number(d));
    completion.held.emplace_back(at(completion.groupsPerDay[at(d)]), std::vector<bool>(teacherCount, false));
  }
  QHash<QString, int> subjectIndex;
  QStringList subjects;
  // Indexes by the exact text, so the week shows a subject as its class wrote it, even though
  // "Maths" and "maths" get equal teacher lists. `subjects`, `qualified` and `heavy` grow
  // together, which keeps one index valid in all three.
  auto subjectOf = [&](const QString& subject) {
    const auto it = subjectIndex.constFind(subject);
    if (it != subjectIndex.constEnd()) return *it;
    const int index = static_cast<int>(subjects.size());
    subjectIndex.insert(subject, index);
    subjects << subject;
    std::vector<int> teachers;
    for (qsizetype r : run.candidates.value(rosterSubjectKey(subject))) {
      const int t = teacherIndex.value(roster[r].name);
      if (std::find(teachers.begin(), teachers.end(), t) == teachers.end()) teachers.push_back(t);
    }
    completion.qualified.push_back(std::move(teachers));
    completion.heavy.push_back(isHeavySubject(subject));
    return index;
  };

  // The first pass: each day's share of the load, slot by slot, to the first free qualified teacher.
  QList<PlannedClass> plans;
  for (const QString& className : classNames) {
    PlannedClass plan;
    plan.name = className;
    // Equals the position in `classNames`, because a class without a load adds a plan too; the
    // shortfall warnings look the name up by it.
    const int classIndex = static_cast<int>(plans.size());
    const QList<SubjectRequirement> load = requirements.value(className);
    // Only an empty list leaves the class out. A list whose counts are all zero still gives a
    // week, with its teaching slots left as in the frame.
    plan.generated = !load.isEmpty();
    std::array<QStringList, kGeneratorDays> pools;
    // Runs on from one subject to the next, so the days' shares differ by one period at most. With
    // 8 Maths and then 3 English, Maths takes every day once and Monday and Tuesday twice, and
    // English goes on with Wednesday, Thursday and Friday.
    qsizetype dealt = 0;
    for (const SubjectRequirement& r : load) {
      for (int k = 0; k < r.periodsPerWeek; ++k)
        pools[at(static_cast<int>(dealt++ % kGeneratorDays))] << r.subject;
    }
    for (int d = 0; d < kGeneratorDays; ++d) {
      // Added before the test for a load: the completion computes the position from class index
      // and day, so a skipped class must still fill its six places.
      std::vector<int>& classDay = completion.lessonsOfClassDay.emplace_back();
      if (!plan.generated) continue;
      QStringList& pool = pools[at(d)];
      QList<PlannedSlot>& day = plan.days[at(d)];
      RecentWeight recent;
      int stretch = 0;
      const QList<Period>& frameDay = *frameDays[at(d)];
      for (qsizetype i = 0; i < frameDay.size(); ++i) {
        const Period& slot = frameDay[i];
        PlannedSlot planned;
        if (!isGeneratorTeachingSlot(slot)) {
          day << planned;
          // A non-teaching slot ends the row of heavy subjects here, and the new stretch number
          // makes the completion's count of heavy rows start afresh at the same point.
          recent.clear();
          ++stretch;
          continue;
        }
        const int startMinute = slot.startHour * 60 + slot.startMinute;
        const int group = groupOfSlot[at(d)][i];
        // The pool is not refilled during a day, so from the first such slot on, the day's
        // remaining teaching slots are all left as they were.
        if (pool.isEmpty()) {
          // The reference class's teacher stays with the slot only where that keeps them in one place at
          // a time and off their leave days; the slot then holds them like any placed period.
          planned.kind = PlannedKind::LeftAs;
          const QString& teacher = slot.teacherName;
          if (!teacher.trimmed().isEmpty() && !isTaughtByAiTeacher(teacher)) {
            GeneratorBusySlot busy{teacher, d, startMinute};
            // Leave is tested first, so a teacher who is both on leave and booked is reported as
            // on leave only.
            if (unavailable.contains(teacher + QLatin1Char('|') + QString::number(d))) {
              planned.dropped = FrameTeacherDropped::OnLeave;
            } else if (run.busy.contains(busy)) {
              planned.dropped = FrameTeacherDropped::Busy;
            } else {
              run.busy.insert(std::move(busy));
              const auto known = teacherIndex.constFind(teacher);
              // The second pass does not see `run.busy`, so the booking is repeated in its own
              // table. A teacher who is not in the roster needs no entry, as that pass cannot hand
              // them out.
              if (known != teacherIndex.constEnd()) completion.held[at(d)][at(group)][at(*known)] = true;
            }
          }
          day << planned;
          continue;
        }
        const QString subject = pool.takeAt(chooseFromPool(pool, recent));
        const std::optional<QString> teacher = _assignTeacher(run, d, startMinute, subject);
        planned.kind = PlannedKind::Lesson;
        // Read before the lesson is added, when the size is still the new lesson's index.
        planned.lesson = static_cast<int>(completion.lessons.size());
        completion.lessons.push_back(
            {classIndex, d, group, subjectOf(subject), teacher ? teacherIndex.value(*teacher) : -1, stretch});
        classDay.push_back(planned.lesson);
        day << planned;
        recent.push(isHeavySubject(subject));
      }
      plan.leftovers[at(d)] = pool;
    }
    plans << plan;
  }

  GeneratorResult result;
  // May change a lesson's subject and teacher, but not its class, day or period, so the planned
  // indices still lead to the right slots afterwards.
  result.completedBySecondPass = completion.complete();
  auto warn = [&result](const QString& className, QString message, QString hindi) {
    result.warnings.append({className, std::move(message), std::move(hindi)});
  };
  for (const PlannedClass& plan : plans) {
    const QString& className = plan.name;
    // No week is stored for such a class, so a lookup in the result finds none.
    if (!plan.generated) {
      warn(className, QStringLiteral("No subject requirements set — this class was left unchanged."),
           QStringLiteral("विषयों की ज़रूरत तय नहीं — यह कक्षा जैसी थी वैसी रखी गई।"));
      continue;
    }
    WeekSchedule week;
    for (int d = 0; d < kGeneratorDays; ++d) {
      const QList<Period>& frameDay = *frameDays[at(d)];
      const QList<PlannedSlot>& planned = plan.days[at(d)];
      QList<Period> day;
      for (qsizetype i = 0; i < frameDay.size(); ++i) {
        const Period& slot = frameDay[i];
        switch (planned[i].kind) {
          case PlannedKind::Copied: day.append(slot); break;
          case PlannedKind::LeftAs: {
            Period kept = slot;
            // Only the copy loses its teacher; the warnings below still take the name from the
            // frame's slot.
            if (planned[i].dropped != FrameTeacherDropped::No) kept.teacherName.clear();
            day.append(std::move(kept));
            const QString number = QString::number(slot.number);
            const QString keptAs = generatorQuoted(slot.subject);
            warn(className,
                 QStringLiteral("No more required subjects to place for %1 on %2, period %3 — left as %4.")
                     .arg(className, dayName(d), number, keptAs),
                 QStringLiteral("%1 में %2 के period %3 के लिए कोई ज़रूरी विषय नहीं बचा — %4 ही रखा गया।")
                     .arg(className, hindiDayName(d), number, keptAs));
            if (planned[i].dropped == FrameTeacherDropped::OnLeave) {
              warn(className,
                   QStringLiteral("%1 is on leave on %2 — %3, %2 period %4 was left as %5 without a "
                                  "teacher.")
                       .arg(slot.teacherName, dayName(d), className, number, keptAs),
                   QStringLiteral("%1 %2 को छुट्टी पर हैं — %3, %2 का period %4 %5 बिना शिक्षक के रखा गया।")
                       .arg(slot.teacherName, hindiDayName(d), className, number, keptAs));
            } else if (planned[i].dropped == FrameTeacherDropped::Busy) {
              warn(className,
                   QStringLiteral("%1 already teaches another class at that time — %2, %3 period %4 "
                                  "was left as %5 without a teacher.")
                       .arg(slot.teacherName, className, dayName(d), number, keptAs),
                   QStringLiteral("%1 उस समय दूसरी कक्षा पढ़ा रहे हैं — %2, %3 का period %4 %5 बिना शिक्षक "
                                  "के रखा गया।")
                       .arg(slot.teacherName, className, hindiDayName(d), number, keptAs));
            }
            break;
          }
          case PlannedKind::Lesson: {
            const GeneratorCompletion::Lesson& lesson = completion.lessons[at(planned[i].lesson)];
            Period placed;
            placed.number = slot.number;
            // Taken from the completed lesson, since a swap may have given this slot another
            // subject than the first pass chose.
            placed.subject = subjects[lesson.subject];
            if (lesson.teacher >= 0) {
              placed.teacherName = teacherNames[lesson.teacher];
            } else {
              const QString subject = generatorQuoted(placed.subject);
              const QString number = QString::number(slot.number);
              warn(className,
                   QStringLiteral("No available teacher for %1 — %2, %3 period %4. Assigned to AI Teacher.")
                       .arg(subject, className, dayName(d), number),
                   QStringLiteral("%1 के लिए कोई शिक्षक खाली नहीं — %2, %3 का period %4। AI टीचर को दिया गया।")
                       .arg(subject, className, hindiDayName(d), number));
              // Each lesson without a teacher is recorded three ways: the AI teacher's name in the
              // week, a warning, and an entry in the open list.
              placed.teacherName = QString::fromLatin1(kAiTeacherName);
              result.open.append(
                  {className, d, slot.number, placed.subject, GeneratorOpenPeriod::Reason::NoTeacherFree});
            }
            placed.startHour = slot.startHour;
            placed.startMinute = slot.startMinute;
            placed.endHour = slot.endHour;
            placed.endMinute = slot.endMinute;
            placed.room = slot.room;
            day.append(std::move(placed));
            break;
          }
        }
      }
      const QStringList& pool = plan.leftovers[at(d)];
      if (!pool.isEmpty()) {
        const QString count = QString::number(pool.size());
        const QString left = leftoverSubjects(pool);
        warn(className,
             QStringLiteral("%1 period(s) of %2 for %3 could not fit into %4 — not enough periods that "
                            "day for the requested weekly load.")
                 .arg(count, left, className, dayName(d)),
             QStringLiteral("%3 के %2 के %1 period %4 में नहीं समा सके — उस दिन साप्ताहिक ज़रूरत जितने period "
                            "नहीं हैं।")
                 .arg(count, left, className, hindiDayName(d)));
        // One open entry per period, repeats included, while the warning above covers the day's
        // leftovers in one note. Coming after the slot loop, they follow the day's numbered
        // periods.
        for (const QString& subject : pool)
          result.open.append({className, d, 0, subject, GeneratorOpenPeriod::Reason::NoPeriodThatDay});
      }
      week.set(d, std::move(day));
    }
    result.schedules.set(className, std::move(week));
  }
  // Needs the completed lessons, and adds its warnings after those of all classes.
  warnShortfalls(completion, classNames, subjects, result.warnings);
  return result;
}

// Counts runs within one class's day. Seven periods in a row with one teacher give a note at the
// seventh; a break after the fourth splits them into 4 and 3, and nothing is reported.
QList<GeneratorWarning> AutoTimetableGeneratorService::checkWorkload(const GeneratedSchedules& schedules) {
  QList<GeneratorWarning> warnings;
  // Shared by all classes, so a teacher gets one note per day, under the first class that shows
  // the run; it also keeps an eighth period from repeating the note.
  QSet<QString> reported;
  for (const auto& [className, week] : schedules.entries()) {
    for (const auto& [day, periods] : week.days()) {
      // Empty means no period has been seen since the day began or since the last break or
      // assembly, which differs from a period with a blank teacher name.
      std::optional<QString> current;
      int count = 0;
      for (const Period& p : periods) {
        // Narrower than the generator's test for teaching slots: a game or exam does not end a run
        // by itself, only through a different teacher name.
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
        warnings.append({className,
                         *current + QStringLiteral(" has more than 6 back-to-back periods on ") +
                             dayName(day) + QStringLiteral(" — consider a free period in between."),
                         *current + QStringLiteral(" के ") + hindiDayName(day) +
                             QStringLiteral(" को लगातार 6 से ज़्यादा period हैं — बीच में एक खाली period रखें।")});
      }
    }
  }
  return warnings;
}
