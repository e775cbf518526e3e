#pragma once

#include "core/people/staff_profile.h"
#include "features/timetable/domain/generator_records.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct AuthSessionState;

// The generator's inputs of one school are kept in the "settings" box as JSON lists and written through
// at every change: the state changes first, then the whole list is written. Only staff may change them:
// anyone else gets a StateError and nothing changes. An operation that changed the list answers none, or
// the failure of its write (the change then stays in memory and reaches the box with the next write).

// One class's weekly subject load, under "subject_requirements_" + school id + "_" + class.
class SubjectRequirementsNotifier : public kit::Notifier<QList<SubjectRequirement>> {
 public:
  using SessionSource = std::function<AuthSessionState()>;

  SubjectRequirementsNotifier(QString schoolId, QString className, SessionSource session);

  // Appends the subject trimmed, also when the class has it already; an empty subject or a count
  // below 1 changes nothing.
  std::optional<QString> add(const QString& subject, int periodsPerWeek);
  // An index outside the list changes nothing.
  std::optional<QString> removeAt(int index);

  static QString _key(const QString& schoolId, const QString& className);

 private:
  std::optional<QString> _save();

  QString m_schoolId;
  QString m_className;
  SessionSource m_session;
};

// The school's teacher roster, under "teacher_subjects_" + school id. A roster found empty is seeded
// from the staff list's teachers in the background; with no teachers there nothing is written, so the
// next creation tries again.
class TeacherRosterNotifier : public kit::Notifier<QList<TeacherSubjects>> {
 public:
  using SessionSource = std::function<AuthSessionState()>;
  using TeacherSource = std::function<QCoro::Task<QList<StaffProfile>>(QString schoolId)>;

  TeacherRosterNotifier(QString schoolId, SessionSource session, TeacherSource teachers);

  // Appends a teacher added by hand (no staff id, no subjects) by the trimmed name; an empty name
  // changes nothing.
  std::optional<QString> addTeacher(const QString& name);
  // Out-of-range indexes change nothing.
  std::optional<QString> removeTeacher(int index);
  std::optional<QString> setSubjects(int index, const QStringList& subjects);

  static QString _key(const QString& schoolId);

 private:
  // The staff teachers first, in the staff list's order, then anyone added while the list was read;
  // saved once. A failed read leaves the roster as it is.
  static QCoro::Task<> _seedFromStaff(kit::Alive alive, TeacherRosterNotifier* self, TeacherSource teachers,
                                      QString schoolId);
  void _requireStaff() const;
  std::optional<QString> _save();

  QString m_schoolId;
  SessionSource m_session;
  kit::TaskScope m_scope;  // last: its tasks find the notifier gone before any other member ends
};

// The loads of the effective school ("school_001" when none), one member per class name; rebuilt when
// the effective school changes.
extern const kit::Family<SubjectRequirementsNotifier, QString> subjectRequirementsProvider;
// The roster of the effective school, likewise.
extern const kit::Provider<TeacherRosterNotifier> teacherRosterProvider;

// The failure text shown for a write of the generator's inputs or weeks that did not happen.
QString generatorWriteFailure(const QString& detail);
