#pragma once

#include "core/people/student_profile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One class's section of the student list: the class key ("" for students without a class) and its
// students in list order.
struct StudentListSection {
  QString className;
  QList<StudentProfile> students;
};

// What the student list shows for a class choice and a search text, computed from the whole list.
struct StudentListView {
  // Every distinct non-empty class of the whole list, in class order.
  QStringList classes;
  // The students left by the class and search filters, by class key then roll number, both as text.
  QList<StudentProfile> students;
  // Without a class choice: the remaining students by class, in class order; with one, empty.
  QList<StudentListSection> sections;
  // Students of the whole list waiting for approval, in list order.
  QList<StudentProfile> pending;

  // The number a class key sorts by: its first run of digits, 0 without one.
  static qint64 classNumber(const QString& className);
  // "Class_10" becomes "Class 10".
  static QString classLabel(const QString& className);
  // Whether `student` passes the search: the lower-cased name or ID code holds the lower-cased text,
  // or the roll number or parent mobile holds it as typed. An empty search passes everyone.
  static bool matches(const StudentProfile& student, const QString& search);

  static StudentListView of(const QList<StudentProfile>& all, const std::optional<QString>& selectedClass,
                            const QString& search);
};
