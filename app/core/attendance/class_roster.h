#pragma once

#include "core/attendance/student.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

// The students of one class, in roster order (roll numbers compared as text). A demo roster stands in
// when no roster is known for the class: it is shown as sample students only, and nothing is ever stored,
// queued or synced for it.
struct ClassRoster {
  QList<Student> students;
  bool isDemo = false;

  bool operator==(const ClassRoster&) const = default;
  // The first student with that id, or null.
  const Student* find(const QString& studentId) const;
};

// The twelve built-in sample students of a class: ids s01 to s12, roll numbers 01 to 12.
ClassRoster demoRoster(const QString& className);

// Sorts by roll number compared as text ("1", "10", "2"); equal roll numbers keep their order.
void sortByRollNumber(QList<Student>& students);

// The roster cache of that school and class when it reads completely, else the demo roster; sorted.
ClassRoster studentsForClass(const QString& className, const QString& schoolId);

// The class the attendance screens show; starts as "Class_8" and lives as long as the application.
extern const kit::Provider<kit::Notifier<QString>> selectedAttendanceClassProvider;

// A class's roster in the effective school: the cloud's students of that class (each stored as the roster
// cache; none when the school has students, only in other classes), else studentsForClass. Never ends in an error; fetched again when the effective school changes
// or the value is invalidated.
extern const kit::Family<kit::AsyncNotifier<ClassRoster>, QString> classRosterProvider;

// The roster of the selected class: classRosterProvider's once it has one, until then studentsForClass.
extern const kit::Provider<ClassRoster> studentListProvider;
