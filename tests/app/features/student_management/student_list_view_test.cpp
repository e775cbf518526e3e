#include "features/student_management/domain/student_list_view.h"

#include <gtest/gtest.h>

namespace {

StudentProfile student(const QString& id, const QString& className, const QString& roll,
                       const QString& name = {}, const QString& code = {}, const QString& mobile = {}) {
  StudentProfile s;
  s.id = id;
  s.className = className;
  s.rollNumber = roll;
  s.name = name;
  s.studentIdCode = code;
  s.parentMobile = mobile;
  return s;
}

QStringList ids(const QList<StudentProfile>& students) {
  QStringList out;
  for (const StudentProfile& s : students) out << s.id;
  return out;
}

}  // namespace

TEST(StudentListView, ClassesAndSectionsFollowTheClassNumber) {
  const QList<StudentProfile> all{student("a", "Class_10", "2"),  student("b", "Class_2", "1"),
                                  student("c", "Class_9", "1"),   student("d", "", "5"),
                                  student("e", "Class_10", "10"), student("f", "Nursery", "1")};
  const StudentListView view = StudentListView::of(all, std::nullopt, {});
  // "Nursery" has no number: it counts as 0, as do students without a class.
  EXPECT_EQ(view.classes, QStringList({"Nursery", "Class_2", "Class_9", "Class_10"}));
  QStringList titles;
  for (const StudentListSection& s : view.sections) titles << s.className;
  EXPECT_EQ(titles, QStringList({"", "Nursery", "Class_2", "Class_9", "Class_10"}));
  // Inside a class the roll numbers sort as text.
  EXPECT_EQ(ids(view.sections.last().students), QStringList({"e", "a"}));
  EXPECT_EQ(StudentListView::classLabel("Class_10"), "Class 10");
}

TEST(StudentListView, SearchAndClassNarrowTheList) {
  const QList<StudentProfile> all{
      student("a", "Class_8", "12", "Priya SHARMA", "GSS2026080001", "9876543210"),
      student("b", "Class_8", "3", "Rohan", "GSS2026080002", "9345600000"),
      student("c", "Class_9", "7", "Aman", "GSS2026090001", "9000067890")};
  struct Case {
    const char* search;
    std::optional<QString> className;
    QStringList expected;
  } cases[] = {
      {"sharma", std::nullopt, {"a"}},       // lower case finds a capitalised name
      {"gss202609", std::nullopt, {"c"}},    // and a capitalised ID code
      {"12", std::nullopt, {"a"}},           // digits find the roll number
      {"93456", std::nullopt, {"b"}},        // and the parent's mobile
      {"", QString("Class_8"), {"a", "b"}},  // roll "12" before "3": text order
      {"aman", QString("Class_8"), {}},      // no match in the chosen class
      {"zzz", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    const StudentListView view = StudentListView::of(all, c.className, c.search);
    EXPECT_EQ(ids(view.students), c.expected);
    EXPECT_EQ(view.sections.isEmpty(), c.className.has_value() || c.expected.isEmpty());
  }
}
