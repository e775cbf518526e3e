/*
 * Checks how a staff kind is derived from a free-text designation, how staff codes are numbered,
 * and how a StaffProfile moves to and from its two stored forms, the cloud document and the cached
 * JSON. The storage tests start from the one record that fullRecord builds and compare whole
 * records after a round trip, so a field lost on the way shows up. The two forms differ on purpose
 * in their keys, in how they write times and in what they hold for a missing designation. Reading
 * is tested apart from writing, with old or malformed input.
 */
#include "core/people/staff_id_generator.h"
#include "core/people/staff_profile.h"

#include "kit/json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Matching ignores case and surrounding spaces and looks for a word anywhere in the text, in
// English or Hindi. The order of the rules decides when two words fit: "Office Accountant" holds
// both "office" and "accountant". Text that fits no rule, the empty one included, ends as
// supportStaff.
TEST(StaffRecordTest, KindsFromDesignationsInTheirOrder) {
  const struct {
    const char* designation;
    StaffType type;
  } cases[] = {
      {"Office Accountant", StaffType::accountant},  // accountant before office
      {"Lab Assistant", StaffType::labAssistant},
      {"Lab Attendant", StaffType::labStaff},
      {"Hostel Warden", StaffType::warden},
      {"छात्रावास अधीक्षक", StaffType::warden},
      {"Security Incharge", StaffType::securityGuard},
      {"  Vice PRINCIPAL ", StaffType::principal},
      {"सहायक शिक्षक", StaffType::teacher},
      {"Office Clerk", StaffType::officeStaff},
      {"Gardener", StaffType::supportStaff},
      {"", StaffType::supportStaff},
  };
  for (const auto& c : cases) {
    // The Hindi literals are UTF-8 bytes, so they need decoding here before the match.
    EXPECT_EQ(staffTypeFromDesignation(QString::fromUtf8(c.designation)), c.type) << c.designation;
  }
}

TEST(StaffRecordTest, CodesAndTheNextSequence) {
  const QStringList codes{"SCH-STF-2026-0003", "SCH-STF-2026-0010", "SCH-STF-2025-0044", "sch-STF-2026-0099"};
  // The prefix argument is upper-cased but the stored codes are compared as they stand: 0003 and
  // 0010 count and give 11, while the lower-case "sch-" code would have led to 100.
  EXPECT_EQ(StaffIdGenerator::nextSequence(codes, "sch", 2026), 11);
  EXPECT_EQ(StaffIdGenerator::nextSequence(codes, "SCH", 2025), 45);
  // "X1" is no number, so the code is passed over and numbering starts at 1, as with an empty
  // list.
  EXPECT_EQ(StaffIdGenerator::nextSequence({"SCH-STF-2026-X1"}, "SCH", 2026), 1);
  EXPECT_EQ(StaffIdGenerator::nextSequence({}, "SCH", 2026), 1);
  EXPECT_EQ(StaffIdGenerator::generate("sch", 7, 2026), "SCH-STF-2026-0007");
  // Four digits are a minimum width; a longer number is kept whole, not cut.
  EXPECT_EQ(StaffIdGenerator::generate("sch", 12345, 2026), "SCH-STF-2026-12345");
  EXPECT_EQ(StaffIdGenerator::employeeIdOf("ABC-STF-2026-0001"), "ABCSTF20260001");
}

// Designation, email and several other fields stay unset, so the tests also see how missing values
// are stored. The joining date carries 123 microseconds, which a form that kept just milliseconds
// would lose.
StaffProfile fullRecord() {
  StaffProfile s;
  s.id = "st1";
  s.schoolId = "s1";
  s.employeeId = "E7";
  s.staffIdCode = "SCH-STF-2026-0007";
  s.name = "Asha Verma";
  s.type = StaffType::labAssistant;
  s.mobile = "9876543210";
  s.aadhaar = "123412341234";
  s.salary = 25000.5;
  s.joiningDate = kit::LocalDateTime(2026, 3, 5, 9, 7, 0, 0, 123);
  s.documentUrls = {"https://x/doc1"};
  s.createdAt = kit::LocalDateTime(2026, 3, 1, 10);
  return s;
}

TEST(StaffRecordTest, TheTwoStoredFormsKeepTheirKeysAndValues) {
  StaffProfile teacher = fullRecord();
  teacher.type = StaffType::teacher;
  const cloud::Map doc = teacher.toFirestore();
  // The comparison covers the order too. Neither "id" nor "createdAt" is written: the id is handed
  // to fromFirestore separately, and a rewrite of the record leaves the creation time alone.
  EXPECT_EQ(doc.keys(), (QStringList{"schoolId",
                                     "employeeId",
                                     "staffIdCode",
                                     "name",
                                     "type",
                                     "designation",
                                     "mobile",
                                     "email",
                                     "gender",
                                     "dateOfBirth",
                                     "qualification",
                                     "subject",
                                     "aadhaar",
                                     "address",
                                     "bloodGroup",
                                     "photoUrl",
                                     "classTeacherOf",
                                     "emergencyContact",
                                     "experienceSummary",
                                     "salary",
                                     "linkedUserUid",
                                     "qrPayload",
                                     "joiningDate",
                                     "documentUrls",
                                     "updatedAt"}));
  // No designation: the kind's label in the cloud, nothing in the cache.
  EXPECT_EQ(doc.value("designation"), cloud::Value("Teacher"));
  // An unset field is stored as null under its key, not left out.
  EXPECT_TRUE(doc.value("email").isNull());
  EXPECT_EQ(doc.value("joiningDate"),
            cloud::Value(cloud::Timestamp::fromMicros(teacher.joiningDate->toUtcMicros())));
  EXPECT_TRUE(doc.value("updatedAt").isSentinel());

  const kit::OrderedJson json = teacher.toJson();
  QStringList keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys << QString::fromStdString(it.key());
  EXPECT_EQ(keys, (QStringList{"id",           "schoolId",       "employeeId",       "staffIdCode",
                               "name",         "type",           "designation",      "mobile",
                               "email",        "gender",         "dateOfBirth",      "qualification",
                               "subject",      "aadhaar",        "address",          "bloodGroup",
                               "photoUrl",     "classTeacherOf", "emergencyContact", "experienceSummary",
                               "salary",       "linkedUserUid",  "qrPayload",        "joiningDate",
                               "documentUrls", "createdAt"}));
  EXPECT_TRUE(json["designation"].is_null());
  // The cache keeps local wall time as text with six decimals and no zone, while the cloud form
  // above converts to UTC microseconds.
  EXPECT_EQ(json["joiningDate"], "2026-03-05T09:07:00.000123");
  // This holds because the cache left the designation null; a stored "Teacher" would come back as
  // a designation the record never had.
  EXPECT_EQ(StaffProfile::fromJson(json), teacher);
  const StaffProfile lab = fullRecord();
  EXPECT_EQ(StaffProfile::fromJson(lab.toJson()), lab);

  // Back from the cloud: the same record, with the label now held as its designation.
  cloud::Map stored = lab.toFirestore();
  // toFirestore gives no creation time, so it is added here as a stored document would have it;
  // otherwise the last comparison would fail on createdAt.
  stored.insert("createdAt", cloud::Timestamp::fromMicros(lab.createdAt->toUtcMicros()));
  StaffProfile read = StaffProfile::fromFirestore(stored, "st1");
  EXPECT_EQ(read.designation, std::optional<QString>("Lab Assistant"));
  read.designation.reset();
  EXPECT_EQ(read, lab);
}

TEST(StaffRecordTest, DocumentsReadLeniently) {
  // A document without "employeeId" falls back to its "id" field, "E9", and not to the document's
  // own id "d1". The kind is read whatever its case, and a whole-number salary becomes a double.
  const StaffProfile legacy =
      StaffProfile::fromFirestore({{"id", "E9"}, {"type", "Teacher"}, {"salary", 25000}}, "d1");
  EXPECT_EQ(legacy.employeeId, "E9");
  EXPECT_EQ(legacy.type, StaffType::teacher);
  EXPECT_EQ(legacy.salary, std::optional<double>(25000.0));
  EXPECT_EQ(legacy.name, "");
  EXPECT_TRUE(legacy.documentUrls.isEmpty());
  EXPECT_EQ(StaffProfile::fromFirestore({{"type", "warden"}}, "d2").employeeId, "");
  EXPECT_EQ(StaffProfile::fromFirestore({{"type", "warden"}}, "d2").type, StaffType::warden);
  EXPECT_THROW(StaffProfile::fromFirestore({{"salary", "lots"}}, "d3"), std::invalid_argument);

  // The cache form: an unreadable time is none, a value of the wrong kind fails the entry.
  const kit::OrderedJson odd = kit::OrderedJson::parse(R"({"name":"Ravi","joiningDate":"15/06/2020"})");
  EXPECT_EQ(StaffProfile::fromJson(odd).joiningDate, std::nullopt);
  // Text is not turned into a number or a list, and the last case is an array where an object is
  // needed.
  for (const char* bad : {R"({"name":5})", R"({"documentUrls":"x"})", R"({"salary":"1"})", R"([1])"}) {
    EXPECT_THROW(StaffProfile::fromJson(kit::OrderedJson::parse(bad)), kit::JsonError) << bad;
  }
}

}  // namespace
