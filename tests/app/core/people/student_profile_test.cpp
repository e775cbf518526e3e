/*
 * Checks how student and parent records are read from cloud document maps and written back to
 * them. The student read takes the document id as a separate argument, while the parent read takes
 * the map alone. The tests fix which gaps in a document turn into defaults and which values make
 * the read throw std::invalid_argument. Writing is checked by sending a filled record through
 * toFirestore and fromFirestore and comparing the result with the record it came from.
 */
#include "core/people/parent_profile.h"
#include "core/people/student_profile.h"

#include "cloud/value.h"

#include <gtest/gtest.h>

namespace {

TEST(StudentProfileRecord, AnEmptyDocumentReadsWithTheDefaults) {
  // The id comes from the argument and not from the map, so even an empty document gives a record
  // that knows its id.
  const StudentProfile p = StudentProfile::fromFirestore("st-1", cloud::Map{});
  EXPECT_EQ(p.id, "st-1");
  EXPECT_EQ(p.schoolId, "school_001");
  EXPECT_EQ(p.section, "A");
  EXPECT_EQ(p.studentIdCode, "");
  EXPECT_FALSE(p.transportRequired);
  EXPECT_FALSE(p.hostelRequired);
  EXPECT_EQ(p.status, UserAccountStatus::pending);
  EXPECT_EQ(p.photoUrl, std::nullopt);
  EXPECT_EQ(p.createdAt, std::nullopt);
  // Explicit nulls read as the defaults too.
  const cloud::Map nulls{{"section", nullptr},
                         {"schoolId", nullptr},
                         {"hostelRequired", nullptr},
                         {"photoUrl", nullptr},
                         {"updatedAt", nullptr}};
  EXPECT_EQ(StudentProfile::fromFirestore("st-1", nulls), p);
}

TEST(StudentProfileRecord, TheStoredStatusNameGivesItsMemberAndAnythingElsePending) {
  // Two stored names, "deactivated" and "disabled", lead to the same member. Matching minds the
  // case: "approved" gives approved, but "Approved" falls through to pending, as the empty text
  // does.
  const std::vector<std::pair<QString, UserAccountStatus>> cases{
      {"approved", UserAccountStatus::approved},    {"suspended", UserAccountStatus::suspended},
      {"deactivated", UserAccountStatus::disabled}, {"disabled", UserAccountStatus::disabled},
      {"Approved", UserAccountStatus::pending},     {"", UserAccountStatus::pending}};
  for (const auto& [stored, status] : cases) {
    EXPECT_EQ(StudentProfile::fromFirestore("x", cloud::Map{{"status", stored}}).status, status)
        << stored.toStdString();
  }
}

TEST(StudentProfileRecord, AWrittenRecordReadsBackTheSame) {
  StudentProfile p;
  p.id = "st-2";
  p.schoolId = "s1";
  p.studentIdCode = "SCH2025-08-0001";
  p.name = "Riya";
  p.photoUrl = "http://photo";
  p.rollNumber = "4";
  p.className = "Class_8";
  p.section = "B";
  p.parentEmail = "p@x.in";
  p.hostelRequired = true;
  p.status = UserAccountStatus::approved;
  p.linkedUserUid = "u1";
  cloud::Map stored = p.toFirestore();
  // The fixed time has digits down to the microsecond. A read that cut it to milliseconds would
  // end in 123'000 instead of 123'456 and fail the check below.
  stored.insert("updatedAt", cloud::Timestamp::fromMicros(1'700'000'000'123'456));
  const StudentProfile back = StudentProfile::fromFirestore("st-2", stored);
  ASSERT_TRUE(back.updatedAt.has_value());
  EXPECT_EQ(back.updatedAt->toUtcMicros(), 1'700'000'000'123'456);
  StudentProfile withoutTime = back;
  // The record written had no updatedAt, so the field is cleared on a copy before the rest is
  // compared in one step.
  withoutTime.updatedAt.reset();
  EXPECT_EQ(withoutTime, p);
  // Absent optionals are written as nulls, so that a merge clears them.
  EXPECT_TRUE(StudentProfile{}.toFirestore().find("photoUrl")->isNull());
}

TEST(StudentProfileRecord, AValueOfAnotherKindFailsTheRead) {
  const std::vector<std::pair<QString, cloud::Value>> cases{
      {"hostelRequired", "yes"},   {"transportRequired", 1},
      {"rollNumber", 4},           {"name", true},
      {"createdAt", "2025-01-01"}, {"status", 1}};
  // Each map holds a single key, so an exception can come from no other field. The message must
  // contain that key, which lets a bad document be traced to the field at fault.
  for (const auto& [key, value] : cases) {
    try {
      StudentProfile::fromFirestore("x", cloud::Map{{key, value}});
      ADD_FAILURE() << key.toStdString() << " was read";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(key), -1) << e.what();
    }
  }
}

TEST(StudentProfileRecord, ACopyReplacesOnlyTheFieldsGiven) {
  StudentProfile p;
  p.id = "st-1";
  p.name = "Riya";
  p.parentEmail = "old@x.in";
  p.parentName = "Old";
  StudentProfile::Changes changes;
  changes.parentName = "Sunil";
  changes.photoUrl = "http://photo";
  const StudentProfile copy = p.copyWith(changes);
  EXPECT_EQ(copy.parentName, "Sunil");
  EXPECT_EQ(copy.photoUrl, "http://photo");
  EXPECT_EQ(copy.parentEmail, "old@x.in");
  EXPECT_EQ(copy.id, "st-1");
  EXPECT_EQ(copy.name, "Riya");
}

TEST(ParentProfileRecord, TheDocumentFormNamesTheBatchOnlyWhenThereIsOne) {
  ParentProfile p;
  p.schoolId = "s1";
  p.name = "Sunil";
  p.childIds = {"st-1"};
  const cloud::Map plain = p.toFirestore();
  // The keys are compared as a list, so their order counts as well as their names. Here updatedAt
  // stands at index 11; once a batch is set, importBatchId takes that index.
  EXPECT_EQ(plain.keys(),
            (QStringList{"schoolId", "name", "mobile", "relation", "email", "address", "occupation",
                         "alternateMobile", "childIds", "linkedUserUid", "photoUrl", "updatedAt"}));
  EXPECT_TRUE(plain.find("email")->isNull());
  p.importBatchId = "b1";
  const cloud::Map imported = p.toFirestore();
  EXPECT_EQ(imported.keys().at(11), "importBatchId");
  EXPECT_EQ(ParentProfile::fromFirestore(imported), p);

  const ParentProfile bare = ParentProfile::fromFirestore(cloud::Map{{"name", "Asha"}});
  EXPECT_EQ(bare.importBatchId, std::nullopt);
  EXPECT_TRUE(bare.childIds.isEmpty());
  // A missing school reads differently in the two records: empty text here, "school_001" for a
  // student.
  EXPECT_EQ(bare.schoolId, "");
  // A lone text is not taken as a list of one child; the read throws.
  EXPECT_THROW(ParentProfile::fromFirestore(cloud::Map{{"childIds", "st-1"}}), std::invalid_argument);
}

}  // namespace
