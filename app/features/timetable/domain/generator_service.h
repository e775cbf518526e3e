#pragma once

#include "features/timetable/domain/generator_records.h"
#include "features/timetable/domain/weekly_timetable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a subject counts as heavy for the generator: its lower-cased text holds "math", "science",
// "english", "गणित" or "विज्ञान".
bool isHeavySubject(const QString& subject);

// Fills the teaching periods of several classes' weeks in one run, over one shared slot frame (the
// reference class's week): it copies the frame's times, rooms and non-teaching slots and only chooses
// subjects and teachers. A pure computation (no storage, no clock, no randomness): the same inputs give
// the same result. Shortfalls become warnings, never failures.
class AutoTimetableGeneratorService {
 public:
  // `unavailable` holds "<teacher name>|<day index>" for each teacher's leave day. Classes are taken in
  // the given order; a teacher placed in one class is busy at that day and start minute for the later
  // ones. A class without requirements gets a warning and no week.
  static GeneratorResult generate(const QStringList& classNames, const WeekSchedule& frame,
                                  const QHash<QString, QList<SubjectRequirement>>& requirements,
                                  const QList<TeacherSubjects>& roster, const QSet<QString>& unavailable);

  // One warning per teacher and day (under the first class where it happens) for a run of more than six
  // periods in a row with one named teacher inside one class's day; breaks and the assembly end a run.
  static QList<GeneratorWarning> checkWorkload(const GeneratedSchedules& schedules);

  // "Monday" ... "Saturday" for 0 ... 5.
  static QString dayName(int day);
  // "सोमवार" ... "शनिवार" for 0 ... 5.
  static QString hindiDayName(int day);

 private:
  struct Run;
  // The first roster teacher who lists the subject and is neither on leave that day nor busy at that
  // day and start minute; that teacher is busy there from now on. None when nobody qualifies.
  static std::optional<QString> _assignTeacher(Run& run, int day, int startMinute, const QString& subject);
};
