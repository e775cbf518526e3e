/*
 * Works out what the student list shows from the full list, a class choice and a search text. `of`
 * collects the classes, the pending students and the filtered students in one pass, sorts them,
 * and groups the students into sections when no class is chosen. It works on its arguments alone,
 * so a changed filter means building a new view.
 */
#include "features/student_management/domain/student_list_view.h"

#include <QSet>

#include <QHash>

#include <algorithm>
#include <limits>

// Skips to the first digit and reads on until the digits end: Class_10 gives 1, then 1 * 10 + 0 =
// 10.
qint64 StudentListView::classNumber(const QString& className) {
  qsizetype i = 0;
  while (i < className.size() && !className.at(i).isDigit()) ++i;
  qint64 n = 0;
  bool any = false;
  for (; i < className.size() && className.at(i).isDigit(); ++i) {
    const int digit = className.at(i).digitValue();
    if (digit < 0) break;
    // A run too long for a number sorts after every real class instead of overflowing.
    if (n > (std::numeric_limits<qint64>::max() - digit) / 10) return std::numeric_limits<qint64>::max();
    n = n * 10 + digit;
    any = true;
  }
  return any ? n : 0;
}

QString StudentListView::classLabel(const QString& className) {
  QString label = className;
  return label.replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool StudentListView::matches(const StudentProfile& student, const QString& search) {
  if (search.isEmpty()) return true;
  const QString lower = search.toLower();
  return student.name.toLower().contains(lower) || student.rollNumber.contains(search) ||
         student.studentIdCode.toLower().contains(lower) || student.parentMobile.contains(search);
}

StudentListView StudentListView::of(const QList<StudentProfile>& all,
                                    const std::optional<QString>& selectedClass, const QString& search) {
  StudentListView view;
  QSet<QString> seen;
  for (const StudentProfile& s : all) {
    // Pending students and classes are gathered before the filters below, so neither a class
    // choice nor a search hides them.
    if (s.status == UserAccountStatus::pending) view.pending << s;
    if (!s.className.isEmpty() && !seen.contains(s.className)) {
      seen.insert(s.className);
      view.classes << s.className;
    }
    if (selectedClass && s.className != *selectedClass) continue;
    if (!matches(s, search)) continue;
    view.students << s;
  }
  const auto byClassNumber = [](const QString& a, const QString& b) {
    return classNumber(a) < classNumber(b);
  };
  // The sort is stable, so classes with equal numbers, such as those without digits, stay in the
  // order they were first met.
  std::stable_sort(view.classes.begin(), view.classes.end(), byClassNumber);
  std::stable_sort(view.students.begin(), view.students.end(),
                   [](const StudentProfile& a, const StudentProfile& b) {
                     if (a.className != b.className) return a.className < b.className;
                     return a.rollNumber < b.rollNumber;
                   });
  if (selectedClass) return view;

  // The sections follow the class order; students keep the sorted order inside each.
  QList<QString> sectionKeys;
  QSet<QString> keys;
  for (const StudentProfile& s : view.students) {
    if (!keys.contains(s.className)) {
      keys.insert(s.className);
      sectionKeys << s.className;
    }
  }
  // The students are sorted by class as text, which puts Class_10 before Class_2; sorting the keys
  // by number puts the Class_2 section first.
  std::stable_sort(sectionKeys.begin(), sectionKeys.end(), byClassNumber);
  QHash<QString, qsizetype> index;
  for (const QString& key : sectionKeys) {
    // The size is read before the append, so it is the position the new section is about to take.
    index.insert(key, view.sections.size());
    view.sections << StudentListSection{key, {}};
  }
  for (const StudentProfile& s : view.students) view.sections[index.value(s.className)].students << s;
  return view;
}
