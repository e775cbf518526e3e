/*
 * Pins down the two entry points of StudentImportValidator, which treat the same rows differently.
 * applyValidation returns the rows with their errors filled in and also compares them with the
 * students the school already has. validateAll gets the rows alone and returns issues whose
 * messages start with the row number. The tests start from a row that passes and change what they
 * are about, so an unexpected error points to that change. Repeats, empty numbers and removed rows
 * are run through both entry points.
 */
#include "features/student_management/data/student_import_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A row that gives no errors. Roll and admission number are parameters because they are compared
// across rows; `mobile` stays unset, which is allowed.
inline StudentImportRow validatorStudentRow(int rowIndex, const QString& roll, const QString& admission) {
  StudentImportRow row;
  row.rowIndex = rowIndex;
  row.name = "Riya Sharma";
  row.fatherName = "Sunil";
  row.gender = "Female";
  row.dateOfBirth = "2012-05-15";
  row.parentMobile = "9876543210";
  row.className = "Class_8";
  row.section = "A";
  row.rollNumber = roll;
  row.admissionNumber = admission;
  return row;
}

// Holds what the taken-number checks look at; the class is set so that a test can show that it
// makes no difference.
inline StudentProfile validatorStudent(const QString& className, const QString& roll,
                                       const QString& admission) {
  StudentProfile student;
  student.className = className;
  student.rollNumber = roll;
  student.admissionNumber = admission;
  return student;
}

// Keeps the messages in the order validateAll gives them, so a comparison also checks that order.
inline QStringList validatorReport(const QList<StudentImportRow>& rows) {
  QStringList lines;
  for (const ImportValidationIssue& issue : StudentImportValidator::validateAll(rows)) lines << issue.message;
  return lines;
}

TEST(StudentImportValidatorTest, EachFieldCheckAcceptsAndRefusesItsForms) {
  struct Case {
    const char* what;
    std::function<void(StudentImportRow&)> change;
    const char* message;  // the message the change must give, or (when `passes`) must not give
    bool passes;
  };
  // Near misses mark the rules. The name is trimmed before its two letters are counted, so " A "
  // fails. Dates need two-digit parts, and day first works with slashes or dashes. "+91 98765
  // 43210" passes with 12 digits, while 9 and 14 fail. A class is a number of one or two digits,
  // with or without the word class, so Nursery and Class_8A fail.
  const std::vector<Case> cases{
      {"two-letter name", [](StudentImportRow& r) { r.name = "Al"; }, "Student Name missing", true},
      {"one-letter name", [](StudentImportRow& r) { r.name = " A "; }, "Student Name missing", false},
      {"mother only",
       [](StudentImportRow& r) {
         // The base row names a father, so he has to go for the mother's name to count alone.
         r.fatherName = "";
         r.motherName = "Asha";
       },
       "Father's or Mother's Name required", true},
      {"no parent names", [](StudentImportRow& r) { r.fatherName = "  "; },
       "Father's or Mother's Name required", false},
      {"blank gender", [](StudentImportRow& r) { r.gender = " "; }, "Gender missing", false},
      {"day first with slashes", [](StudentImportRow& r) { r.dateOfBirth = "15/05/2012"; },
       "Invalid Date of Birth", true},
      {"day first with dashes", [](StudentImportRow& r) { r.dateOfBirth = "15-05-2012"; },
       "Invalid Date of Birth", true},
      {"year first with slashes", [](StudentImportRow& r) { r.dateOfBirth = "2012/05/15"; },
       "Invalid Date of Birth", false},
      {"dotted", [](StudentImportRow& r) { r.dateOfBirth = "15.05.2012"; }, "Invalid Date of Birth", false},
      {"single-digit parts", [](StudentImportRow& r) { r.dateOfBirth = "5/5/2012"; }, "Invalid Date of Birth",
       false},
      {"no date", [](StudentImportRow& r) { r.dateOfBirth = ""; }, "Invalid Date of Birth", false},
      {"mobile with country code", [](StudentImportRow& r) { r.mobile = "+91 98765 43210"; },
       "Invalid Mobile Number", true},
      {"no own mobile", [](StudentImportRow& r) { r.mobile = ""; }, "Invalid Mobile Number", true},
      {"nine-digit mobile", [](StudentImportRow& r) { r.mobile = "987654321"; }, "Invalid Mobile Number",
       false},
      {"fourteen-digit mobile", [](StudentImportRow& r) { r.mobile = "98765432101234"; },
       "Invalid Mobile Number", false},
      {"no parent mobile", [](StudentImportRow& r) { r.parentMobile = ""; }, "Parent Mobile Missing", false},
      {"short parent mobile", [](StudentImportRow& r) { r.parentMobile = "98765"; }, "Parent Mobile Missing",
       false},
      {"class with a blank", [](StudentImportRow& r) { r.className = "class 12"; }, "Invalid Class Name",
       true},
      {"class number alone", [](StudentImportRow& r) { r.className = "12"; }, "Invalid Class Name", true},
      {"three-digit class", [](StudentImportRow& r) { r.className = "Class_123"; }, "Invalid Class Name",
       false},
      {"named class", [](StudentImportRow& r) { r.className = "Nursery"; }, "Invalid Class Name", false},
      {"class with section", [](StudentImportRow& r) { r.className = "Class_8A"; }, "Invalid Class Name",
       false},
      {"no class", [](StudentImportRow& r) { r.className = " "; }, "Class missing", false},
      {"no section", [](StudentImportRow& r) { r.section = ""; }, "Section missing", false},
      {"no admission number", [](StudentImportRow& r) { r.admissionNumber = ""; }, "Admission Number missing",
       false},
  };
  // The unchanged row must give no errors, or the single-error check below would count errors that
  // no case caused.
  EXPECT_EQ(StudentImportValidator::applyValidation({validatorStudentRow(2, "1", "ADM1")}, {})[0].errors,
            QStringList());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StudentImportRow row = validatorStudentRow(2, "1", "ADM1");
    c.change(row);
    const QStringList errors = StudentImportValidator::applyValidation({row}, {})[0].errors;
    EXPECT_EQ(errors.contains(c.message), !c.passes) << errors.join(" | ").toStdString();
    // A refused field gives one error, not a second one from a related check: a blank gender, for
    // example, gives just "Gender missing".
    if (!c.passes) EXPECT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
  }
  // The report names an unusable parent mobile in its own words.
  StudentImportRow noParentMobile = validatorStudentRow(5, "1", "ADM1");
  noParentMobile.parentMobile = "";
  EXPECT_EQ(validatorReport({noParentMobile}), QStringList{"Row 5: Parent Mobile Missing or invalid"});
}

TEST(StudentImportValidatorTest, RepeatsAreFlaggedEverywhereWhenAppliedButOnlyLaterInTheReport) {
  // Case is ignored, so adm7 repeats ADM7. The roll numbers differ to keep a second kind of repeat
  // out.
  const QList<StudentImportRow> rows{validatorStudentRow(2, "1", "ADM7"), validatorStudentRow(3, "2", "adm7"),
                                     validatorStudentRow(4, "3", "ADM7")};
  for (const StudentImportRow& row : StudentImportValidator::applyValidation(rows, {}))
    EXPECT_EQ(row.errors, QStringList{"Duplicate Admission Number"}) << row.rowIndex;
  EXPECT_EQ(validatorReport(rows),
            (QStringList{"Row 3: Duplicate Admission Number", "Row 4: Duplicate Admission Number"}));
}

TEST(StudentImportValidatorTest, NumbersOfTheWholeSchoolAreTakenWhateverTheClass) {
  const QList<StudentProfile> school{validatorStudent("Class_3", "5", ""),
                                     validatorStudent("Class_8", "9", "ADM2")};
  // Roll 5 is held in Class_3 and this row is in Class_9, yet it counts as taken; adm2 matches
  // ADM2 regardless of case.
  StudentImportRow ninth = validatorStudentRow(2, "5", "adm2");
  ninth.className = "Class_9";
  EXPECT_EQ(StudentImportValidator::applyValidation({ninth}, school)[0].errors,
            (QStringList{"Roll Number already exists", "Admission Number already exists"}));
  // The report does not look at the school.
  EXPECT_EQ(validatorReport({ninth}), QStringList());
  // An empty admission number of the school matches nothing.
  EXPECT_EQ(StudentImportValidator::applyValidation({validatorStudentRow(2, "6", "ADM3")}, school)[0].errors,
            QStringList());
}

TEST(StudentImportValidatorTest, EmptyRollNumbersAreMissingButNotRepeats) {
  // Rows 2 and 4 share an empty roll number and row 3 has a blank one, which counts as empty too.
  // Were they compared, a repeat error would join the missing one.
  const QList<StudentImportRow> rows{validatorStudentRow(2, "", "A1"), validatorStudentRow(3, " ", "A2"),
                                     validatorStudentRow(4, "", "A3")};
  // This student has an empty roll number as well, so the check against the school must skip
  // empties too.
  const QList<StudentProfile> school{validatorStudent("Class_8", "", "")};
  for (const StudentImportRow& row : StudentImportValidator::applyValidation(rows, school))
    EXPECT_EQ(row.errors, QStringList{"Roll Number missing"}) << row.rowIndex;
  EXPECT_EQ(validatorReport(rows), (QStringList{"Row 2: Roll Number missing", "Row 3: Roll Number missing",
                                                "Row 4: Roll Number missing"}));
}

TEST(StudentImportValidatorTest, ARemovedRowKeepsItsErrorsAndNeitherCountsNorReports) {
  StudentImportRow removed = validatorStudentRow(2, "1", "ADM1");
  removed.name = "";
  removed.errors = {"Server: refused"};
  removed.removed = true;
  // Both rows carry roll 1 and ADM1; the second gets no errors because a removed row no longer
  // holds its numbers.
  const QList<StudentImportRow> rows{removed, validatorStudentRow(3, "1", "ADM1")};
  const QList<StudentImportRow> validated = StudentImportValidator::applyValidation(rows, {});
  // Whole-row equality: the server's error is not cleared, and the empty name adds no "Student
  // Name missing".
  EXPECT_EQ(validated[0], removed);
  EXPECT_EQ(validated[1].errors, QStringList());
  EXPECT_EQ(validatorReport(rows), QStringList());
}

}  // namespace
