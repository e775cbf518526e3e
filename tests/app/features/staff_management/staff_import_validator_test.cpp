/*
 * Pins down the messages that StaffImportValidator::applyValidation attaches to imported rows. The
 * tests start from rows that are complete for their kind, spoil chosen fields and compare the
 * whole list of errors, so an extra message or a changed order fails too. A row is judged by its
 * own values, against the other rows of the same list and against the profiles the school already
 * has, and a row marked as removed takes no part in this.
 */
#include "features/staff_management/data/staff_import_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Fills in what the given kind requires, so with a good, unrepeated id and mobile the row has no
// errors and a test sees only the ones it causes. A field that becomes required must be set here
// as well, or the cases that expect an empty list fail.
inline StaffImportRow validatorStaffRow(int rowIndex, PersonnelImportKind kind, const QString& id,
                                        const QString& mobile) {
  StaffImportRow row;
  row.rowIndex = rowIndex;
  row.kind = kind;
  row.name = "Meena Verma";
  row.employeeId = id;
  row.mobile = mobile;
  row.joiningDate = "2020-06-01";
  if (kind == PersonnelImportKind::teacher) {
    row.gender = "Female";
    row.dateOfBirth = "1990-01-01";
    row.qualification = "M.Sc.";
    row.subject = "Maths";
  } else {
    row.designation = "Clerk";
  }
  return row;
}

// The row is validated as a list of one, so it cannot repeat another row; a clash can only come
// from `school`. The kind is taken from the row itself.
inline QStringList validatorStaffErrors(const StaffImportRow& row, const QList<StaffProfile>& school = {}) {
  return StaffImportValidator::applyValidation({row}, school, row.kind)[0].errors;
}

TEST(StaffImportValidatorTest, JoiningDatesMobilesAndEmailsReadAsTheChecksSay) {
  struct Case {
    const char* what;
    std::function<void(StaffImportRow&)> change;
    QStringList errors;
  };
  // The dates that pass all begin with the four-digit year, and 2020-13-45 is among them, so a
  // pass does not mean that the day exists. Mobiles have a lower limit only: nine digits are
  // refused, the fourteen of "+91 98765 43210 99" are accepted.
  const std::vector<Case> cases{
      {"joining date with slashes", [](StaffImportRow& r) { r.joiningDate = "2020/06/01"; }, {}},
      {"basic joining date", [](StaffImportRow& r) { r.joiningDate = "20200601"; }, {}},
      {"joining date and time", [](StaffImportRow& r) { r.joiningDate = "2020-06-01 10:30"; }, {}},
      {"month past December", [](StaffImportRow& r) { r.joiningDate = "2020-13-45"; }, {}},
      {"day first", [](StaffImportRow& r) { r.joiningDate = "01/06/2020"; }, {"Invalid joining date"}},
      {"words", [](StaffImportRow& r) { r.joiningDate = "June 2020"; }, {"Invalid joining date"}},
      {"no joining date", [](StaffImportRow& r) { r.joiningDate = ""; }, {"Joining Date missing"}},
      {"long mobile", [](StaffImportRow& r) { r.mobile = "+91 98765 43210 99"; }, {}},
      {"nine-digit mobile", [](StaffImportRow& r) { r.mobile = "987654321"; }, {"Invalid mobile number"}},
      {"short e-mail", [](StaffImportRow& r) { r.email = "a@b.c"; }, {}},
      {"empty e-mail", [](StaffImportRow& r) { r.email = ""; }, {}},
      {"no dot after the at sign", [](StaffImportRow& r) { r.email = "a@bc"; }, {"Invalid email"}},
      {"nothing before the at sign", [](StaffImportRow& r) { r.email = "@b.c"; }, {"Invalid email"}},
      {"one-letter name", [](StaffImportRow& r) { r.name = "M"; }, {"Name missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh row for each case keeps one change from leaking into the next.
    StaffImportRow row = validatorStaffRow(2, PersonnelImportKind::teacher, "T1", "9876543210");
    c.change(row);
    EXPECT_EQ(validatorStaffErrors(row), c.errors);
  }
}

TEST(StaffImportValidatorTest, EachKindNeedsItsOwnFieldsOnly) {
  StaffImportRow teacher = validatorStaffRow(2, PersonnelImportKind::teacher, "T1", "9876543210");
  teacher.gender.reset();
  // An empty text counts as missing just as an unset field does, so both forms appear among the
  // four.
  teacher.dateOfBirth = "";
  teacher.qualification.reset();
  teacher.subject.reset();
  EXPECT_EQ(validatorStaffErrors(teacher), (QStringList{"Gender missing", "Date of Birth missing",
                                                        "Qualification missing", "Subject missing"}));
  // This row has no gender, date of birth, qualification or subject either, yet only the
  // designation is asked for.
  StaffImportRow staff = validatorStaffRow(2, PersonnelImportKind::staff, "S1", "9876543210");
  staff.designation.reset();
  EXPECT_EQ(validatorStaffErrors(staff), QStringList{"Designation missing"});
}

TEST(StaffImportValidatorTest, EmptyIdsAndMobilesAreRepeatsOfEachOther) {
  // The mobiles differ, so only the two empty ids can meet. The first row is marked as a duplicate
  // along with the second.
  const QList<StaffImportRow> teachers{validatorStaffRow(2, PersonnelImportKind::teacher, "", "9000000001"),
                                       validatorStaffRow(3, PersonnelImportKind::teacher, "", "9000000002")};
  for (const StaffImportRow& row :
       StaffImportValidator::applyValidation(teachers, {}, PersonnelImportKind::teacher))
    EXPECT_EQ(row.errors, (QStringList{"Employee ID missing", "Duplicate Employee ID"})) << row.rowIndex;
  const QList<StaffImportRow> staff{validatorStaffRow(2, PersonnelImportKind::staff, "S1", ""),
                                    validatorStaffRow(3, PersonnelImportKind::staff, "S2", "")};
  for (const StaffImportRow& row :
       StaffImportValidator::applyValidation(staff, {}, PersonnelImportKind::staff))
    EXPECT_EQ(row.errors, (QStringList{"Invalid mobile number", "Duplicate mobile number"})) << row.rowIndex;
}

TEST(StaffImportValidatorTest, IdsAndMobilesOfTheSchoolAreTakenAndRemovedRowsStayAsTheyWere) {
  StaffProfile existing;
  existing.employeeId = "emp-9";
  existing.mobile = "+91 98765-43210";
  // Ids are compared without regard to case, so "EMP-9" meets the stored "emp-9". The mobile is a
  // free one, which leaves the id as the only clash.
  StaffImportRow clash = validatorStaffRow(2, PersonnelImportKind::staff, "EMP-9", "9000000001");
  EXPECT_EQ(validatorStaffErrors(clash, {existing}), QStringList{"Employee ID already exists"});
  // Mobiles are compared by their digits alone.
  clash.employeeId = "EMP-10";
  // The stored "+91 98765-43210" comes down to 919876543210 once plus, space and hyphen are gone,
  // which equals this value.
  clash.mobile = "919876543210";
  EXPECT_EQ(validatorStaffErrors(clash, {existing}), QStringList{"Mobile already exists"});

  StaffImportRow removed = validatorStaffRow(2, PersonnelImportKind::staff, "S1", "");
  // The empty mobile would earn an error if this row were checked; instead the row must come back
  // equal in every compared field, with its earlier server message kept.
  removed.removed = true;
  removed.errors = {"Server: refused"};
  const QList<StaffImportRow> validated = StaffImportValidator::applyValidation(
      {removed, validatorStaffRow(3, PersonnelImportKind::staff, "S1", "9000000001")}, {},
      PersonnelImportKind::staff);
  EXPECT_EQ(validated[0], removed);
  // Both rows use the id S1, but a removed row does not count as a holder of it, so the remaining
  // one is no duplicate.
  EXPECT_EQ(validated[1].errors, QStringList());
}

}  // namespace
