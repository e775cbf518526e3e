/*
 * Checks how a student profile becomes JSON in a students row and comes back, and how sync marks
 * and restores alter that row. Tests write through the DAO, or through insertRow when they need a
 * row in a state of their own choosing, and row shows the stored columns without the DAO's
 * decoding. The clock is faked, so stored times can be compared exactly.
 */
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/student_local_dao.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

// Sets the id and a value for each of the 28 JSON keys. Section "B", status approved and
// transportRequired true differ from what missing keys read as ("A", pending, false), so losing
// one of them breaks the round trip.
StudentProfile fullStudent() {
  StudentProfile p;
  p.id = "st-1";
  p.schoolId = "s1";
  p.studentIdCode = "SCH2025-08-0001";
  p.name = "आरव शर्मा";
  p.photoUrl = "https://photos/st-1.jpg";
  p.rollNumber = "7";
  p.admissionNumber = "ADM-7";
  p.className = "Class_8";
  p.section = "B";
  p.parentName = "Sunil";
  p.parentMobile = "9876543210";
  p.parentEmail = "sunil@example.in";
  p.fatherName = "Sunil";
  p.motherName = "Meena";
  p.gender = "Male";
  p.dateOfBirth = "05-03-2012";
  p.studentMobile = "9000000001";
  p.aadhaar = "1234 5678 9012";
  p.category = "General";
  p.religion = "Hindu";
  p.previousSchool = "GPS Rampur";
  p.transportRequired = true;
  p.hostelRequired = false;
  p.address = "Rampur";
  p.bloodGroup = "B+";
  p.status = UserAccountStatus::approved;
  p.linkedUserUid = "uid-9";
  // 12 milliseconds and 345 microseconds: the text form must pad them to six digits, ".012345".
  p.createdAt = kit::LocalDateTime(2025, 4, 1, 9, 30, 0, 12, 345);
  p.updatedAt = kit::LocalDateTime(2025, 4, 2, 10, 0);
  return p;
}

class StudentLocalDaoTest : public ::testing::Test {
 protected:
  kit::sql::Database& db() { return *await(m_holder.database()); }
  void insertRow(const QString& id, const QString& school, const QString& json, int deleted = 0,
                 const QString& updatedAt = "2025-01-01T00:00:00.000") {
    db().exec(
        "INSERT INTO students (id, school_id, data_json, sync_status, updated_at, deleted) "
        "VALUES (?, ?, ?, 'pending', ?, ?)",
        {id, school, json, updatedAt, deleted});
  }
  // Gives the columns in SELECT order, so index 2 is sync_status and index 3 is updated_at. A
  // missing row gives an empty list, which callers must rule out before indexing.
  QVariantList row(const QString& id) {
    const auto rows = db().rows(
        "SELECT school_id, data_json, sync_status, updated_at, deleted FROM students WHERE id = ?", {id});
    return rows.empty() ? QVariantList{} : rows.front();
  }

  // Declared first so that the fake clock is in place before the database and the DAO are built,
  // and goes away after them.
  kit::ScopedFakeClock m_clock;
  AppDatabase m_holder{lumora::test::freshDir("student-local-dao") + "/tessaro.db"};
  StudentLocalDao m_dao{m_holder};
};

TEST_F(StudentLocalDaoTest, TheLocalJsonHoldsTheTwentyEightKeysInOrderAndReadsBackTheSameRecord) {
  const StudentProfile p = fullStudent();
  const kit::OrderedMap json = StudentLocalDao::toLocalJson(p);
  // The order is compared as well as the names. The id is not among the keys, which is why
  // fromLocalJson takes it as a separate argument.
  EXPECT_EQ(json.keys(),
            (QStringList{"schoolId",          "studentIdCode",  "name",       "photoUrl",   "rollNumber",
                         "admissionNumber",   "className",      "section",    "parentName", "parentMobile",
                         "parentEmail",       "fatherName",     "motherName", "gender",     "dateOfBirth",
                         "studentMobile",     "aadhaar",        "category",   "religion",   "previousSchool",
                         "transportRequired", "hostelRequired", "address",    "bloodGroup", "status",
                         "linkedUserUid",     "createdAt",      "updatedAt"}));
  EXPECT_EQ(json.value("status").toString(), "approved");
  EXPECT_EQ(json.value("createdAt").toString(), "2025-04-01T09:30:00.012345");
  EXPECT_EQ(StudentLocalDao::fromLocalJson("st-1", json.toMap()), p);

  // Absent optional texts and times are written as nulls and read back absent.
  StudentProfile bare;
  bare.id = "st-2";
  const QString text = kit::encodeJson(QVariant::fromValue(StudentLocalDao::toLocalJson(bare)));
  EXPECT_TRUE(text.contains(R"("photoUrl":null)")) << text.toStdString();
  // Checking the end of the text shows that the key order survives encoding, with updatedAt still
  // last.
  EXPECT_TRUE(text.endsWith(R"("createdAt":null,"updatedAt":null})")) << text.toStdString();
  EXPECT_EQ(StudentLocalDao::fromLocalJson("st-2", kit::decodeJson(text)->toMap()), bare);
}

TEST_F(StudentLocalDaoTest, MissingAndOddValuesReadWithTheirDefaults) {
  // Mixes absent keys, an explicit null, a status spelled "deactivated" that reads as disabled, a
  // time that can't be parsed and one with a space for the "T" and no seconds, which is still
  // accepted.
  const QVariantMap stored =
      kit::decodeJson(R"({"name":"Riya","status":"deactivated","createdAt":"not a time",)"
                      R"("updatedAt":"2025-04-02 10:00","gender":null})")
          ->toMap();
  const StudentProfile p = StudentLocalDao::fromLocalJson("st-3", stored);
  EXPECT_EQ(p.id, "st-3");
  EXPECT_EQ(p.name, "Riya");
  EXPECT_EQ(p.section, "A");
  EXPECT_EQ(p.schoolId, "");
  EXPECT_EQ(p.rollNumber, "");
  EXPECT_FALSE(p.transportRequired);
  EXPECT_FALSE(p.hostelRequired);
  EXPECT_EQ(p.status, UserAccountStatus::disabled);
  EXPECT_EQ(p.createdAt, std::nullopt);
  EXPECT_EQ(p.updatedAt, kit::LocalDateTime(2025, 4, 2, 10, 0));
  EXPECT_EQ(p.gender, std::nullopt);
  // Matching is case-sensitive: "Approved" is not recognised and falls back to pending, just as a
  // missing status does.
  const std::vector<std::pair<QString, UserAccountStatus>> statuses{
      {R"({"status":"approved"})", UserAccountStatus::approved},
      {R"({"status":"Approved"})", UserAccountStatus::pending},
      {R"({})", UserAccountStatus::pending}};
  for (const auto& [text, status] : statuses) {
    EXPECT_EQ(StudentLocalDao::fromLocalJson("x", kit::decodeJson(text)->toMap()).status, status)
        << text.toStdString();
  }
}

TEST_F(StudentLocalDaoTest, TheSchoolsStudentsAreListedInRollNumberTextOrder) {
  // Roll numbers are compared as text, so "10" comes before "2" because '1' sorts before '2'.
  // Inserting them as 3, 10, 2 keeps insertion order from passing for the sorted one.
  for (const auto& [id, roll] :
       std::vector<std::pair<QString, QString>>{{"a", "3"}, {"b", "10"}, {"c", "2"}}) {
    StudentProfile p;
    p.id = id;
    p.schoolId = "s1";
    p.rollNumber = roll;
    await(m_dao.upsert(p));
  }
  // Three rows the listing must leave out: another school's, one flagged deleted, and one whose
  // JSON can't be decoded, which is skipped without failing the rest. The fourth lacks a section
  // and is still listed, with the default "A".
  insertRow("other", "s2", R"({"rollNumber":"1"})");
  insertRow("gone", "s1", R"({"rollNumber":"0"})", 1);
  insertRow("broken", "s1", "{not json");
  insertRow("no-section", "s1", R"({"rollNumber":"4","name":"Riya"})");
  QStringList rolls;
  for (const StudentProfile& p : await(m_dao.listBySchool("s1"))) rolls << p.rollNumber;
  EXPECT_EQ(rolls, (QStringList{"10", "2", "3", "4"}));
  const std::vector<StudentProfile> listed = await(m_dao.listBySchool("s1"));
  EXPECT_EQ(listed.back().id, "no-section");
  EXPECT_EQ(listed.back().section, "A");
}

TEST_F(StudentLocalDaoTest, AWriteIsPendingNowAndTheSyncMarkAndRestoreChangeOnlyTheirRow) {
  StudentProfile p = fullStudent();
  await(m_dao.upsert(p));
  QVariantList stored = row("st-1");
  ASSERT_FALSE(stored.isEmpty());
  EXPECT_EQ(stored[0].toString(), "s1");
  EXPECT_EQ(stored[1].toString(), kit::encodeJson(QVariant::fromValue(StudentLocalDao::toLocalJson(p))));
  EXPECT_EQ(stored[2].toString(), "pending");
  // Equal to the microsecond because the fake clock has not been advanced since the upsert.
  EXPECT_EQ(stored[3].toString(), kit::LocalDateTime::now().toIso8601());
  EXPECT_EQ(stored[4].toInt(), 0);

  await(m_dao.updateSyncStatus("st-1"));
  // Marking an id that has no row is not an error.
  await(m_dao.updateSyncStatus("nobody"));
  EXPECT_EQ(row("st-1")[2].toString(), "synced");

  // Taken after the sync mark, so the snapshot carries "synced". Restoring it must undo both the
  // changed name and whatever the second upsert did to the status.
  const std::optional<StudentLocalDao::StoredRow> before = await(m_dao.storedRow("st-1"));
  ASSERT_TRUE(before.has_value());
  p.name = "Changed";
  await(m_dao.upsert(p));
  await(m_dao.restore("st-1", before));
  // Expected row: the original school and JSON, then "synced", then the original updated_at and
  // deleted flag.
  EXPECT_EQ(row("st-1"), stored.mid(0, 2) + QVariantList{"synced"} + stored.mid(3));

  // An empty snapshot stands for "there was no row before", so restoring it removes the row.
  await(m_dao.restore("st-1", std::nullopt));
  EXPECT_TRUE(row("st-1").isEmpty());
  EXPECT_EQ(await(m_dao.storedRow("st-1")), std::nullopt);
}

}  // namespace
