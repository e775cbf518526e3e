// The campus records as stored documents read them: defaults, fallbacks, strict kinds and the two
// computed values.
#include "features/campus_management/domain/campus_models.h"

#include "cloud/value.h"
#include "kit/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The remaining time is cut to whole days before it is compared: 30 days and 23 hours count as 30
// and are still soon, while 31 days are not. A date already passed gives a negative count and is
// soon too, but a missing date never is.
TEST(CampusRecordsTest, AVaultEntryIsExpiringSoonWithinThirtyWholeDaysOrOnceExpired) {
  const kit::LocalDateTime now(2026, 6, 1, 10);
  struct Case {
    const char* name;
    std::optional<kit::LocalDateTime> expiry;
    bool soon;
  };
  const std::vector<Case> cases{
      {"30 days and 23 hours ahead", now + 30 * 24h + 23h, true},
      {"31 days ahead", now + 31 * 24h, false},
      {"passed yesterday", now - 24h, true},
      {"no expiry date", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VaultDocument document{.expiryDate = c.expiry};
    EXPECT_EQ(document.isExpiringSoon(now), c.soon);
  }
}

// The share is utilized over allocated, held to at most 1: 1500 of 1000 gives 1 and 250 of 1000
// gives 0.25. An allocation of zero or less gives 0, which also avoids the division by zero.
TEST(CampusRecordsTest, CsrUtilizationIsTheSpentShareOfAPositiveAllocation) {
  struct Case {
    double allocated;
    double utilized;
    double share;
  };
  for (const Case& c : {Case{0, 500, 0}, Case{1000, 1500, 1}, Case{1000, 250, 0.25}, Case{-10, 5, 0}}) {
    SCOPED_TRACE(c.allocated);
    EXPECT_DOUBLE_EQ((CsrProject{.allocatedAmount = c.allocated, .utilizedAmount = c.utilized}).utilizationPercent(),
                     c.share);
  }
}

TEST(CampusRecordsTest, StoredDocumentsReadWithTheirDefaultsAndFallbacks) {
  // Without stored channels an alert still has one way out, push.
  EXPECT_EQ(CampusAlert::fromFirestore("a1", {}).channels, QList<AlertChannel>{AlertChannel::push});
  // An unknown channel name turns into push instead of being dropped, so the list keeps its length
  // and order.
  EXPECT_EQ(CampusAlert::fromFirestore("a1", {{"channels", cloud::Array{"sms", "x"}}}).channels,
            (QList<AlertChannel>{AlertChannel::sms, AlertChannel::push}));
  EXPECT_EQ(CampusAlert::fromFirestore("a1", {{"type", "flood"}}).type, CampusAlertType::securityIncident);

  // The stored price is an integer and reads as a real. The missing Hindi name reads as an empty
  // text, not as an error.
  const CanteenMenuItem samosa = CanteenMenuItem::fromFirestore({{"name", "Samosa"}, {"price", 10}});
  EXPECT_EQ(samosa.price, 10.0);
  EXPECT_EQ(samosa.nameHi, "");

  // The document holds no flag for its kind and still reads as a lost report. The word "lost"
  // names no status, so the status falls back to reported.
  const LostFoundItem report = LostFoundItem::fromFirestore({{"title", "bottle"}, {"status", "lost"}});
  EXPECT_TRUE(report.isLostReport);
  EXPECT_EQ(report.status, LostFoundStatus::reported);
  EXPECT_EQ(textOf(LostFoundStatus::claimed), "LostFoundStatus.claimed");

  // An unknown type reads as incremental, and the absent restore flag and status read as
  // restorable and completed.
  const BackupRecord backup = BackupRecord::fromFirestore({{"type", "weekly"}, {"recordCount", 12}});
  EXPECT_EQ(backup.type, BackupType::incremental);
  EXPECT_TRUE(backup.canRestore);
  EXPECT_EQ(backup.status, "completed");
  EXPECT_EQ(backup.recordCount, 12);

  const VaultDocument entry = VaultDocument::fromFirestore({{"category", "studentAadhaar"}, {"version", 3}});
  EXPECT_EQ(entry.category, VaultDocCategory::studentAadhaar);
  EXPECT_EQ(entry.version, 3);
  EXPECT_EQ(CsrProject::fromFirestore("p1", {}).ngoId, "ngo_001");
}

// A value of the wrong kind fails the read, also in a key the record does not keep; a whole real is not an
// integer.
TEST(CampusRecordsTest, AValueOfTheWrongKindFailsTheRead) {
  // Text that looks like a number is not converted, so a price of "10" is refused where the
  // integer 10 is taken.
  EXPECT_THROW(CanteenMenuItem::fromFirestore({{"price", "10"}}), std::invalid_argument);
  EXPECT_THROW(CanteenMenuItem::fromFirestore({{"isAvailable", "yes"}}), std::invalid_argument);
  // Whole-number fields are stricter than prices: 1.0 is a real and is refused, although it has no
  // fraction.
  EXPECT_THROW(VaultDocument::fromFirestore({{"version", 1.0}}), std::invalid_argument);
  EXPECT_THROW(BackupRecord::fromFirestore({{"recordCount", 20.0}}), std::invalid_argument);
  EXPECT_THROW(CampusAlert::fromFirestore("a1", {{"createdAt", "yesterday"}}), std::invalid_argument);
  // The fallback to push covers unknown names only. An element that is not text fails the whole
  // read.
  EXPECT_THROW(CampusAlert::fromFirestore("a1", {{"channels", cloud::Array{"sms", 3}}}), std::invalid_argument);
  EXPECT_THROW(StudentCanteenWallet::fromFirestore({{"studentId", 7}}), std::invalid_argument);
}

TEST(CampusRecordsTest, WrittenDocumentsReadBackAsTheyWereMade) {
  // The last two fields are nonzero so that a timestamp losing precision on its way through
  // storage would fail the comparisons below.
  const kit::LocalDateTime at(2026, 6, 1, 10, 15, 0, 123, 456);
  const LostFoundItem report{.schoolId = "s1", .isLostReport = false, .title = "Blue cap", .reporterName = "Asha",
                             .reportedAt = at};
  const cloud::Map stored = report.toFirestore();
  EXPECT_TRUE(stored.value("photoUrl").isNull());
  EXPECT_TRUE(stored.value("aiMatchScore").isNull());
  // The flag is written out as false rather than left for readers to assume.
  EXPECT_EQ(stored.value("softDeleted"), cloud::Value(false));
  const LostFoundItem back = LostFoundItem::fromFirestore(stored);
  EXPECT_FALSE(back.isLostReport);
  EXPECT_EQ(back.reportedAt, at);
  EXPECT_EQ(back.photoUrl, std::nullopt);

  const CanteenTransaction purchase{.schoolId = "s1", .studentId = "st1", .itemName = "Milk", .amount = 15,
                                    .purchasedAt = at};
  // A whole amount such as 15 must still be stored as a real, so that the field has one type
  // across documents.
  EXPECT_EQ(purchase.toFirestore().value("amount").type(), cloud::Value::Type::Double);
  EXPECT_EQ(CanteenTransaction::fromFirestore(purchase.toFirestore()).purchasedAt, at);
}

}  // namespace
