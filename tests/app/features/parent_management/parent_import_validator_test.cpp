/*
 * Runs ParentImportValidator over rows built in memory against a small fixed school, without files
 * or a server. validatorParentRow() gives a row that passes with mobile 9876543210 and admission
 * number ADM1, and each case then spoils or varies one thing. Most checks go through
 * applyValidation() and compare error texts, so a reworded message has to be changed here as well.
 * The last test also calls the matching step directly, to see which student was chosen.
 */
#include "features/parent_management/data/parent_import_validator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

inline ParentImportRow validatorParentRow(int rowIndex, const QString& mobile, const QString& admission) {
  ParentImportRow row;
  row.rowIndex = rowIndex;
  row.parentName = "Sunil Sharma";
  row.mobile = mobile;
  row.relation = "Father";
  row.studentAdmissionNumber = admission;
  return row;
}

inline StudentProfile validatorParentStudent(const QString& id, const QString& roll, const QString& admission,
                                             const QString& code) {
  StudentProfile student;
  student.id = id;
  student.rollNumber = roll;
  student.admissionNumber = admission;
  student.studentIdCode = code;
  return student;
}

// st-1 and st-2 share roll number 5, so a roll number alone is ambiguous, and st-3 has an empty
// admission number, which an empty cell must not match. The list is static, so the returned
// reference stays valid.
inline const QList<StudentProfile>& validatorParentSchool() {
  static const QList<StudentProfile> school{validatorParentStudent("st-1", "5", "ADM1", "SCH-1"),
                                            validatorParentStudent("st-2", "5", "ADM2", "SCH-2"),
                                            validatorParentStudent("st-3", "7", "", "SCH-3")};
  return school;
}

// Validates a single row, so the duplicate-in-file rule cannot apply. The mobiles are those
// already registered with the school.
inline QStringList validatorParentErrors(const ParentImportRow& row, const QSet<QString>& mobiles = {}) {
  return ParentImportValidator().applyValidation({row}, mobiles, validatorParentSchool())[0].errors;
}

TEST(ParentImportValidatorTest, RelationsMobilesAndEmailsReadAsTheChecksSay) {
  struct Case {
    const char* what;
    std::function<void(ParentImportRow&)> change;
    QStringList errors;
  };
  // The whole error list is compared, so each fault must give exactly its one message. Relations
  // built on father or mother pass, as do the Hindi words, while Uncle does not. The 14 digits of
  // "0091 98765 43210" are accepted, an e-mail without a dot after the @ is not, and a one-letter
  // name counts as missing.
  const std::vector<Case> cases{
      {"grandfather", [](ParentImportRow& r) { r.relation = "Grandfather"; }, {}},
      {"mother-in-law", [](ParentImportRow& r) { r.relation = "Mother-in-law"; }, {}},
      {"Hindi father", [](ParentImportRow& r) { r.relation = "पिता"; }, {}},
      {"Hindi mother", [](ParentImportRow& r) { r.relation = "माता जी"; }, {}},
      {"legal guardian", [](ParentImportRow& r) { r.relation = "GUARDIAN"; }, {}},
      {"uncle",
       [](ParentImportRow& r) { r.relation = "Uncle"; },
       {"Relation must be Father/Mother/Guardian"}},
      {"no relation",
       [](ParentImportRow& r) { r.relation = ""; },
       {"Relation must be Father/Mother/Guardian"}},
      {"no mobile", [](ParentImportRow& r) { r.mobile = ""; }, {"Invalid mobile number"}},
      {"long mobile", [](ParentImportRow& r) { r.mobile = "0091 98765 43210"; }, {}},
      {"bad e-mail", [](ParentImportRow& r) { r.email = "home@school"; }, {"Invalid email"}},
      {"short name", [](ParentImportRow& r) { r.parentName = "S"; }, {"Parent Name missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh valid row for each case, so no change carries over to the next.
    ParentImportRow row = validatorParentRow(2, "9876543210", "ADM1");
    c.change(row);
    EXPECT_EQ(validatorParentErrors(row), c.errors);
  }
}

TEST(ParentImportValidatorTest, MobilesRepeatedInTheFileOrKnownToTheSchoolAreRefused) {
  // Without the space both mobiles are 9876543210. Each of the two rows is refused, the first as
  // well as the second.
  const QList<ParentImportRow> rows{validatorParentRow(2, "98765 43210", "ADM1"),
                                    validatorParentRow(3, "9876543210", "ADM2")};
  for (const ParentImportRow& row :
       ParentImportValidator().applyValidation(rows, {}, validatorParentSchool()))
    EXPECT_EQ(row.errors, QStringList{"Duplicate mobile in file"}) << row.rowIndex;
  // The known mobiles are held as digits only: "+91-9000000001" becomes 919000000001 and is then
  // found in the set.
  EXPECT_EQ(validatorParentErrors(validatorParentRow(2, "+91-9000000001", "ADM1"), {"919000000001"}),
            QStringList{"Mobile already registered"});
}

TEST(ParentImportValidatorTest, TheStudentIsFoundByAdmissionNumberThenIdCodeThenRollNumber) {
  struct Case {
    const char* what;
    QString admission;
    std::optional<QString> code;
    std::optional<QString> roll;
    std::optional<QString> studentId;
  };
  // Letter case is ignored, so adm2 finds st-2, ahead of the code SCH-1 that belongs to st-1. With
  // ADM9 unknown, sch-3 gives st-3 although roll 5 would give st-1. Roll 5 alone takes the first
  // in the list, st-1. Empty keys find nobody, not even st-3 with its empty admission number.
  const std::vector<Case> cases{
      {"admission number", "adm2", "SCH-1", std::nullopt, "st-2"},
      {"unknown admission number, known code", "ADM9", "sch-3", "5", "st-3"},
      {"roll number alone, first of any class", "", std::nullopt, "5", "st-1"},
      {"nothing that matches", "ADM9", "SCH-9", "99", std::nullopt},
      {"no keys", "", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParentImportRow row = validatorParentRow(2, "9876543210", c.admission);
    row.studentIdCode = c.code;
    row.studentRollNumber = c.roll;
    const std::optional<StudentProfile> found =
        ParentImportValidator::_matchStudent(validatorParentSchool(), row);
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.studentId);
    // The error has to appear exactly when the matching step finds no student, so the two cannot
    // drift apart.
    EXPECT_EQ(validatorParentErrors(row).contains("Student not found (check admission/roll/ID)"),
              !c.studentId);
  }
}

}  // namespace
