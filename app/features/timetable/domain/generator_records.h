#pragma once

#include "features/timetable/domain/weekly_timetable.h"
#include "kit/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One line of a class's weekly subject load: `subject` taught `periodsPerWeek` times a week. Several
// lines of one subject add up.
struct SubjectRequirement {
  QString subject;
  int periodsPerWeek = 0;

  // {"subject": text, "periodsPerWeek": whole number}; a missing subject reads as "", a missing count as
  // one period. Throws kit::JsonError for anything of another shape.
  static SubjectRequirement fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;

  bool operator==(const SubjectRequirement&) const = default;
};

// A teacher of the generator's roster and the subjects the teacher can teach. `staffId` is the staff
// record's id, "" for a teacher added by hand.
struct TeacherSubjects {
  QString staffId;
  QString name;
  QStringList subjects;

  // {"staffId": text, "name": text, "subjects": [text, ...]}; missing members read as "" and []. Throws
  // kit::JsonError for anything of another shape.
  static TeacherSubjects fromJson(const kit::OrderedJson& json);
  kit::OrderedJson toJson() const;
  // The same teacher with another subject list.
  TeacherSubjects copyWith(QStringList nextSubjects) const {
    return {staffId, name, std::move(nextSubjects)};
  }

  bool operator==(const TeacherSubjects&) const = default;
};

// One note of a generator run about a class (its stored name, "Class_8"); the message is English.
struct GeneratorWarning {
  QString className;
  QString message;  // English
  QString hindi;    // the same note in Hindi; empty: the English text in both languages

  bool operator==(const GeneratorWarning&) const = default;
};

// The generated weeks by class, in the order the classes were generated.
class GeneratedSchedules {
 public:
  using Entry = std::pair<QString, WeekSchedule>;

  // The class's week; none when it was not generated.
  const WeekSchedule* find(const QString& className) const;
  // Replaces the class's week where it stands, or appends the class after the others.
  void set(const QString& className, WeekSchedule week);
  const QList<Entry>& entries() const { return m_entries; }
  qsizetype size() const { return m_entries.size(); }
  bool isEmpty() const { return m_entries.isEmpty(); }
  bool operator==(const GeneratedSchedules&) const = default;

 private:
  QList<Entry> m_entries;
};

// A required period that a run left without a teacher, or that found no slot on its day.
struct GeneratorOpenPeriod {
  enum class Reason { NoTeacherFree, NoPeriodThatDay };
  QString className;
  int day = 0;
  int periodNumber = 0;  // the frame's number; 0 when the period found no slot that day
  QString subject;
  Reason reason = Reason::NoTeacherFree;

  bool operator==(const GeneratorOpenPeriod&) const = default;
};

struct GeneratorResult {
  GeneratedSchedules schedules;
  QList<GeneratorWarning> warnings;
  // Periods that the first fill left to the AI teacher and the second pass gave a teacher.
  int completedBySecondPass = 0;
  // What is still open, by class, day and period; the periods that did not fit a day last in their day.
  QList<GeneratorOpenPeriod> open;

  bool operator==(const GeneratorResult&) const = default;
};

// Stored lists as JSON text, in list order. Reading gives an empty list for anything unreadable: not
// JSON, not a list, an element of another shape.
QList<SubjectRequirement> subjectRequirementsFromJsonText(const QString& text);
QString subjectRequirementsToJsonText(const QList<SubjectRequirement>& requirements);
QList<TeacherSubjects> teacherRosterFromJsonText(const QString& text);
QString teacherRosterToJsonText(const QList<TeacherSubjects>& roster);
