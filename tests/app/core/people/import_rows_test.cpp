/*
 * Exercises the import rows of students, staff and parents as plain values: a reader's rows enter
 * a result through parsed(), and later edits go through copyWith. parsed() counts the rows it is
 * given as valid without judging them, so errors show in the counts once copyWith on the result
 * has counted again. A row is edited by making a changed copy and putting it back into the list,
 * since copyWith leaves its source as it was. The last case fixes the keys of the validation maps,
 * their order and their null entries.
 */
#include "core/people/parent_import_row.h"
#include "core/people/staff_import_row.h"
#include "core/people/student_import_row.h"

#include <gtest/gtest.h>

namespace {

// Twelve rows as a reader builds them; the first four hold nothing a validator would accept.
QList<StudentImportRow> importRowsTwelve() {
  QList<StudentImportRow> rows;
  for (int i = 0; i < 12; ++i) {
    StudentImportRow row;
    // List position and row number differ by two: rows[5] is row 7, and rows[4], the first with a
    // name, is row 6.
    row.rowIndex = i + 2;
    row.name = i < 4 ? QString() : QStringLiteral("Student %1").arg(i);
    row.rollNumber = QString::number(i + 1);
    rows << row;
  }
  return rows;
}

TEST(ImportRowsTest, CountsFollowTheRowsOnceCopied) {
  const StudentImportResult parsed = StudentImportResult::parsed(importRowsTwelve(), QStringLiteral("Class8.XLSX"));
  EXPECT_EQ(parsed.validCount, 12);
  EXPECT_EQ(parsed.errorCount, 0);
  EXPECT_EQ(parsed.fileName, "Class8.XLSX");

  // As validation leaves it: row index 2 (nameless) and 7 carry errors.
  QList<StudentImportRow> rows = parsed.rows;
  // This row has a name and a roll number, so the error text alone makes it invalid. Together with
  // the four nameless rows that gives 5 errors and 12 - 5 = 7 valid rows.
  rows[5] = rows[5].copyWith({.errors = QStringList{"Row 7: Invalid mobile"}});
  const StudentImportResult validated = parsed.copyWith(rows);
  EXPECT_EQ(validated.validCount, 7);
  EXPECT_EQ(validated.errorCount, 5);
  EXPECT_EQ(validated.fileName, "Class8.XLSX") << "kept when none is given";

  // A removed row leaves the count it was in: 7 valid become 6, and the 5 errors stay.
  rows[8] = rows[8].copyWith({.removed = true});  // a valid row
  const StudentImportResult lessValid = validated.copyWith(rows);
  EXPECT_EQ(lessValid.validCount, 6);
  EXPECT_EQ(lessValid.errorCount, 5);
  rows[0] = rows[0].copyWith({.removed = true});  // an invalid row
  const StudentImportResult lessErrors = lessValid.copyWith(rows, QStringLiteral("other.csv"));
  EXPECT_EQ(lessErrors.validCount, 6);
  EXPECT_EQ(lessErrors.errorCount, 4);
  EXPECT_EQ(lessErrors.fileName, "other.csv");
  EXPECT_EQ(lessErrors.rows.size(), 12) << "removal keeps the row";
  // 12 rows less the removed rows[0] and rows[8]. Of these 10, rows[1] to rows[3] have no name and
  // rows[5] has an error, which leaves 6 valid ones starting at rows[4].
  EXPECT_EQ(lessErrors.activeRows().size(), 10);
  ASSERT_EQ(lessErrors.validRows().size(), 6);
  EXPECT_EQ(lessErrors.validRows().front().rowIndex, 6);
}

TEST(ImportRowsTest, CopyWithReplacesOnlyItsFields) {
  StudentImportRow row;
  row.rowIndex = 9;
  row.name = "Asha";
  row.rollNumber = "4";
  row.address = "Rampur";
  row.hostelRequired = true;
  // Fields not named in the braces keep the row's own value, so an edit lists just what changes.
  const StudentImportRow edited = row.copyWith({.name = QString("Asha Devi"), .parentMobile = QString("9000000001")});
  EXPECT_EQ(edited.rowIndex, 9);
  EXPECT_EQ(edited.name, "Asha Devi");
  EXPECT_EQ(edited.parentMobile, "9000000001");
  EXPECT_EQ(edited.address, row.address);
  EXPECT_TRUE(edited.hostelRequired);
  EXPECT_TRUE(edited.isValid());
  // A null text that is given still replaces: the roll number is cleared, and a student row
  // without one is not valid.
  EXPECT_FALSE(edited.copyWith({.rollNumber = QString()}).isValid());

  StaffImportRow staff;
  staff.rowIndex = 3;
  staff.kind = PersonnelImportKind::staff;
  staff.name = "Ravi";
  staff.salary = 25000;
  // A name alone does not make a staff row valid; the employee id given here does. The source row
  // stays without one and is the invalid row in the counts below.
  const StaffImportRow staffEdited = staff.copyWith({.employeeId = QString("E1")});
  EXPECT_TRUE(staffEdited.isValid());
  EXPECT_EQ(staffEdited.kind, PersonnelImportKind::staff);
  EXPECT_EQ(staffEdited.salary, 25000);
  EXPECT_FALSE(staffEdited.copyWith({.errors = QStringList{"x"}}).isValid());

  const StaffImportResult staffFile =
      StaffImportResult::parsed({staff, staffEdited}, QStringLiteral("s.csv"), PersonnelImportKind::staff);
  const StaffImportResult recounted = staffFile.copyWith(QList<StaffImportRow>{staff, staffEdited});
  EXPECT_EQ(recounted.kind, PersonnelImportKind::staff);
  EXPECT_EQ(recounted.validCount, 1);
  EXPECT_EQ(recounted.errorCount, 1);
}

TEST(ImportRowsTest, ARemovedParentRowIsNeverValid) {
  ParentImportRow row;
  row.rowIndex = 2;
  row.parentName = "Sunil";
  row.mobile = "9000000003";
  // One row twice, the second copy removed. parsed() counts both, while validRows() looks at the
  // rows themselves and skips the removed one.
  const ParentImportResult file = ParentImportResult::parsed({row, row.copyWith({.removed = true})}, std::nullopt);
  EXPECT_EQ(file.validCount, 2) << "straight from the reader";
  EXPECT_EQ(file.validRows().size(), 1);
  // Without arguments the result counts its own rows again. The removed row is then neither valid
  // nor an error, so the counts add up to 1 and not 2.
  const ParentImportResult recounted = file.copyWith();
  EXPECT_EQ(recounted.validCount, 1);
  EXPECT_EQ(recounted.errorCount, 0);
}

TEST(ImportRowsTest, ValidationMapsHoldTheirKeysInOrderWithNullsForAbsentTexts) {
  StudentImportRow student;
  student.rowIndex = 5;
  student.name = "Asha";
  student.email = "a@x.in";
  student.bloodGroup = "B+";
  const kit::OrderedMap s = student.toValidationMap();
  // The blood group set above is not among the keys, so a filled field does not reach the map just
  // by being set.
  EXPECT_EQ(s.keys(), (QStringList{"rowIndex", "name", "fatherName", "motherName", "gender", "dateOfBirth", "mobile",
                                   "parentMobile", "className", "section", "rollNumber", "admissionNumber",
                                   "photoUrl", "aadhaar", "address", "email"}));
  EXPECT_EQ(s.value("rowIndex"), QVariant(5)) << "so that the server's errors name the row";
  EXPECT_EQ(s.value("email"), QVariant("a@x.in"));
  // An invalid QVariant is null too, so this check needs the next one to tell an empty entry from
  // a missing one.
  EXPECT_TRUE(s.value("address").isNull());
  EXPECT_TRUE(s.value("address").isValid()) << "null, not missing";

  StaffImportRow teacher;
  teacher.rowIndex = 4;
  teacher.subject = "Maths";
  const kit::OrderedMap t = teacher.toValidationMap();
  EXPECT_EQ(t.keys(), (QStringList{"rowIndex", "name", "employeeId", "mobile", "email", "gender", "dateOfBirth",
                                   "qualification", "subject", "designation", "joiningDate", "kind"}));
  EXPECT_EQ(t.value("rowIndex"), QVariant(4));
  EXPECT_EQ(t.value("subject"), QVariant("Maths"));
  EXPECT_EQ(t.value("kind"), QVariant("teacher"));
  EXPECT_EQ(personnelImportKindName(PersonnelImportKind::staff), "staff");

  ParentImportRow parent;
  parent.rowIndex = 3;
  parent.studentIdCode = "SCH-1";
  const kit::OrderedMap p = parent.toValidationMap();
  EXPECT_EQ(p.keys(), (QStringList{"rowIndex", "parentName", "mobile", "relation", "studentAdmissionNumber",
                                   "studentRollNumber", "studentIdCode", "email"}));
  EXPECT_EQ(p.value("studentIdCode"), QVariant("SCH-1"));
  EXPECT_TRUE(p.value("studentRollNumber").isNull());
}

}  // namespace
