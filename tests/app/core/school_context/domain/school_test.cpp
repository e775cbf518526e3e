/*
 * Pins down how a school record is read from a Firestore document, written back and copied.
 * Reading fills in defaults and derived fields, so a test can build a School from an id and just
 * the fields it cares about. Writing goes through two maps with different keys, one for callable
 * functions and one for Firestore. Copying applies an edit that holds only the changed fields.
 */
#include "core/school_context/domain/school.h"

#include <gtest/gtest.h>

namespace {

TEST(SchoolRecordTest, ReadsDefaultsAndRulesFromADocument) {
  struct Case {
    const char* what;
    cloud::Map data;
    // An ASSERT inside a check leaves only that lambda, so the loop goes on with the next case.
    std::function<void(const School&)> check;
  };
  const std::vector<Case> cases{
      {"no code: the id in upper case",
       {},
       [](const School& s) {
         EXPECT_EQ(s.schoolCode, "SCH000042");
         EXPECT_EQ(s.codePrefix, "SCH");
         EXPECT_EQ(s.status, SchoolStatus::active);
         EXPECT_TRUE(s.active);
         EXPECT_FALSE(s.profileComplete);
         EXPECT_EQ(s.logoUrl, std::nullopt);
       }},
      {"village falls back to the city",
       {{"city", "Sitapur"}},
       [](const School& s) {
         EXPECT_EQ(s.village, "Sitapur");
         EXPECT_EQ(s.city, "Sitapur");
       }},
      {"deleted is never active",
       {{"status", "deleted"}, {"active", true}},
       [](const School& s) {
         // The status outweighs the stored flag, which says true here.
         EXPECT_EQ(s.status, SchoolStatus::deleted);
         EXPECT_FALSE(s.active);
       }},
      {"enum names are exact",
       {{"schoolType", "Private"}, {"schoolCategory", "primary"}},
       [](const School& s) {
         // The capital P matches no enum name, so the type falls back to government instead of
         // failing.
         EXPECT_EQ(s.schoolType, SchoolType::government);
         EXPECT_EQ(s.schoolCategory, SchoolCategory::primary);
       }},
      {"explicit nulls read as missing",
       {{"name", nullptr}, {"logoUrl", nullptr}},
       [](const School& s) {
         EXPECT_EQ(s.name, "");
         EXPECT_EQ(s.logoUrl, std::nullopt);
       }},
      {"timestamps become local date-times",
       {{"createdAt", cloud::Timestamp::fromMicros(1'700'000'000'000'000)}},
       [](const School& s) {
         ASSERT_TRUE(s.createdAt.has_value());
         // Microseconds in, milliseconds out: the stored number divided by 1000.
         EXPECT_EQ(s.createdAt->toMSecsSinceEpoch(), 1'700'000'000'000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check(School::fromFirestore("sch000042", c.data));
  }
}

// A missing or null field gets a default, but a present value of another kind throws: the number
// is not turned into text, nor the text into a timestamp.
TEST(SchoolRecordTest, AValueOfTheWrongKindIsATypeError) {
  EXPECT_THROW(School::fromFirestore("s", cloud::Map{{"name", 5}}), std::invalid_argument);
  EXPECT_THROW(School::fromFirestore("s", cloud::Map{{"createdAt", "yesterday"}}), std::invalid_argument);
}

TEST(SchoolRecordTest, WriteMapsHoldTheirKeysInOrder) {
  School s = School::fromFirestore("sch000001", {{"name", "GPS Rampur"}});
  const QStringList fixed{"schoolCode",     "name",       "schoolType", "schoolCategory", "udiseCode",
                          "address",        "village",    "city",       "state",          "district",
                          "tehsil",         "block",      "pincode",    "principalName",  "principalMobile",
                          "principalEmail", "codePrefix", "status",     "active",         "profileComplete"};
  // With no optional field set, exactly these 20 keys are present, and the comparison also fixes
  // their order.
  EXPECT_EQ(s.toCallableMap().keys(), fixed);
  EXPECT_EQ(s.toCallableMap().value("schoolType").toString(), "government");

  for (auto* field : {&s.logoUrl, &s.bannerUrl, &s.website, &s.schoolPhone, &s.principalLoginId, &s.ngoId,
                      &s.createdByUid, &s.createdByName, &s.updatedByUid, &s.updatedByName}) {
    *field = QStringLiteral("x");
  }
  // The 20 fixed keys plus the 10 optional ones just filled in; without a value those have no key.
  EXPECT_EQ(s.toCallableMap().size(), 30);

  const cloud::Map doc = School::fromFirestore("sch000001", {}).toFirestore();
  // A null is stored as a value, whereas a left-out key would leave an existing field untouched in
  // a merging write.
  for (const char* key : {"deletedByUid", "deletedByName", "deletedAt"}) {
    ASSERT_TRUE(doc.contains(key)) << key;
    EXPECT_TRUE(doc.value(key).isNull()) << key;
  }
  // A sentinel stands for a value that the backend fills in on writing. The record was read
  // without createdAt, so that key is left out.
  EXPECT_TRUE(doc.value("updatedAt").isSentinel());
  EXPECT_FALSE(doc.contains("createdAt"));
}

TEST(SchoolRecordTest, CopyWithKeepsWhatIsNotGivenAndAddressSkipsEmptyParts) {
  School s = School::fromFirestore("s1", {{"village", "Rampur"},
                                          {"district", "Sitapur"},
                                          {"pincode", "261001"},
                                          {"website", "https://a.in"},
                                          {"status", "inactive"}});
  EXPECT_EQ(s.displayAddress(), "Rampur, Sitapur, 261001");

  // Fields left unset in the edit keep the source's value, so the website and the inactive status
  // carry over.
  School::Edit edit;
  edit.name = QStringLiteral("New name");
  edit.updatedByUid = QStringLiteral("u9");
  const School copy = s.copyWith(edit);
  EXPECT_EQ(copy.name, "New name");
  EXPECT_EQ(copy.website, s.website);
  EXPECT_EQ(copy.status, SchoolStatus::inactive);
  EXPECT_EQ(copy.updatedByUid, "u9");
}

}  // namespace
