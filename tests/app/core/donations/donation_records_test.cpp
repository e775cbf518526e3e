// The one stored form of a donation and its neighbours: what a document reads as, and what a record
// writes (key order, explicit nulls, reals, server times).
#include "core/donations/csr_donation.h"
#include "core/donations/donation_campaign.h"
#include "core/donations/donation_record.h"
#include "core/donations/utilization_record.h"
#include "core/l10n/app_locale.h"
#include "kit/clock.h"

#include "cloud/value.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Missing keys, explicit nulls and unknown names all end in the same defaults. Labels such as
// "UPI" or "Completed" are not recognised: only the exact member name is, so a document written
// with labels would lose its real values without an error.
TEST(DonationRecordTest, ADocumentReadsWithTheDefaultsOfItsMissingKeys) {
  // A document without a donation time reads as donated now. With the clock held still, that can
  // be compared to the microsecond.
  kit::ScopedFakeClock clock;
  const struct {
    const char* why;
    cloud::Map doc;
    DonationCategory category;
    PaymentMethod method;
    DonationStatus status;
  } cases[] = {
      {"nothing stored",
       {},
       DonationCategory::generalFund,
       PaymentMethod::razorpay,
       DonationStatus::completed},
      {"a member name",
       {{"category", "smartClassroom"}, {"paymentMethod", "upi"}, {"status", "pending"}},
       DonationCategory::smartClassroom,
       PaymentMethod::upi,
       DonationStatus::pending},
      {"labels are no member names",
       {{"category", "Smart Classroom"}, {"paymentMethod", "UPI"}, {"status", "Completed"}},
       DonationCategory::generalFund,
       PaymentMethod::razorpay,
       DonationStatus::completed},
      {"explicit nulls",
       {{"category", nullptr}, {"paymentMethod", nullptr}, {"status", nullptr}},
       DonationCategory::generalFund,
       PaymentMethod::razorpay,
       DonationStatus::completed},
  };
  for (const auto& c : cases) {
    const DonationRecord d = DonationRecord::fromFirestore("d1", c.doc);
    EXPECT_EQ(d.category, c.category) << c.why;
    EXPECT_EQ(d.paymentMethod, c.method) << c.why;
    EXPECT_EQ(d.status, c.status) << c.why;
    EXPECT_EQ(d.id, "d1");
    EXPECT_EQ(d.ngoId, "ngo_001") << c.why;
    EXPECT_TRUE(d.showPublicly) << c.why;
    EXPECT_EQ(d.donatedAt.toUtcMicros(), clock.clock.nowMicros()) << c.why;
  }
}

// A value of the wrong type is treated differently from an unknown name: the text "Smart
// Classroom" falls back to a default, but the number 3 as a category throws. Numbers written as
// text are not parsed, and the neighbouring record types keep the same rule.
TEST(DonationRecordTest, AWrongTypedValueFailsTheRead) {
  for (const cloud::Map& doc : {cloud::Map{{"amount", "500"}}, cloud::Map{{"showPublicly", "yes"}},
                                cloud::Map{{"donatedAt", "2026-01-01"}}, cloud::Map{{"category", 3}}}) {
    EXPECT_THROW(DonationRecord::fromFirestore("d1", doc), std::invalid_argument);
  }
  EXPECT_THROW(UtilizationRecord::fromFirestore({{"amount", "15000"}}), std::invalid_argument);
  EXPECT_THROW(UtilizationRecord::fromFirestore({{"ngoId", 1}}), std::invalid_argument);
  EXPECT_THROW(DonationCampaign::fromFirestore("c1", {{"goalAmount", "1000"}}), std::invalid_argument);
}

// The cloud keeps integers and reals apart, and whole amounts may have been stored as integers.
// Reading accepts both and writing gives only reals, so a document becomes uniform once it is
// saved again. The type is checked separately from the value for that reason.
TEST(DonationRecordTest, AnIntegerAmountIsWrittenBackAsAReal) {
  const DonationRecord d = DonationRecord::fromFirestore("d1", {{"amount", 500}});
  EXPECT_EQ(d.amount, 500.0);
  const cloud::Map written = d.toFirestore();
  EXPECT_EQ(written.value("amount"), cloud::Value(500.0));
  EXPECT_EQ(written.value("amount").type(), cloud::Value::Type::Double);
  CsrDonation csr = CsrDonation::fromFirestore("c1", {{"amount", 25000}});
  EXPECT_EQ(csr.toFirestore().value("amount").type(), cloud::Value::Type::Double);
  // The zero is worth a case of its own: it too must be written as a real and not left an integer.
  const DonationCampaign campaign =
      DonationCampaign::fromFirestore("c1", {{"goalAmount", 1000}, {"raisedAmount", 0}});
  EXPECT_EQ(campaign.toFirestore().value("goalAmount").type(), cloud::Value::Type::Double);
  EXPECT_EQ(campaign.toFirestore().value("raisedAmount").type(), cloud::Value::Type::Double);
}

// The keys are compared as an ordered list, so adding, dropping or moving a field in the written
// form fails here. Anything that depends on the stored form should be looked at together with such
// a change.
TEST(DonationRecordTest, TheWrittenMapKeepsItsKeyOrderNullsAndTimes) {
  DonationRecord d;
  d.donorName = "Asha";
  d.category = DonationCategory::library;
  // The odd last digits (650123) show that the time survives to the microsecond in both
  // directions, not merely to the millisecond.
  d.donatedAt = kit::LocalDateTime::fromMicrosSinceEpoch(1'765'601'987'650'123);
  const cloud::Map written = d.toFirestore();
  EXPECT_EQ(written.keys(), QStringList({"ngoId",
                                         "schoolId",
                                         "campaignId",
                                         "donorName",
                                         "donorEmail",
                                         "donorMobile",
                                         "city",
                                         "state",
                                         "amount",
                                         "category",
                                         "purpose",
                                         "paymentMethod",
                                         "status",
                                         "showPublicly",
                                         "receiptNumber",
                                         "qrVerificationCode",
                                         "razorpayPaymentId",
                                         "razorpayOrderId",
                                         "isCsr",
                                         "companyName",
                                         "impactMessage",
                                         "donatedAt",
                                         "createdAt"}));
  for (const char* key : {"schoolId", "campaignId", "qrVerificationCode", "razorpayPaymentId",
                          "razorpayOrderId", "companyName", "impactMessage"}) {
    // `find` tells a key stored as null from a key that is absent. These optional fields must be
    // present and null, so the first check has to pass before the pointer is used.
    ASSERT_NE(written.find(key), nullptr) << key;
    EXPECT_TRUE(written.find(key)->isNull()) << key;
  }
  EXPECT_EQ(written.value("donatedAt"), cloud::Value(cloud::Timestamp::fromMicros(1'765'601'987'650'123)));
  // The creation time is a marker that the server replaces when it writes. The record itself never
  // supplies a time for it, unlike `donatedAt`.
  ASSERT_TRUE(written.value("createdAt").isSentinel());
  EXPECT_EQ(written.value("createdAt").sentinel()->kind, cloud::Sentinel::Kind::ServerTimestamp);
  // An empty purpose is stored as the category's English label, and reads back as that.
  EXPECT_EQ(written.value("purpose"), cloud::Value("Library"));
  EXPECT_EQ(written.value("category"), cloud::Value("library"));
  cloud::Map stored = written;
  // The marker is an instruction to the server and not a stored value, so it is taken out before
  // the map is read back as if it were a document.
  stored.remove("createdAt");
  const DonationRecord back = DonationRecord::fromFirestore("d1", stored);
  // The round trip is not exact here: the record had an empty purpose and comes back with the
  // label. Saving it again keeps "Library", even if the category is changed afterwards.
  EXPECT_EQ(back.purpose, "Library");
  EXPECT_EQ(back.donatedAt, d.donatedAt);
  // A purpose given by the donor takes precedence over the category's label.
  d.purpose = "Books for class 5";
  EXPECT_EQ(d.toFirestore().value("purpose"), cloud::Value("Books for class 5"));
}

// The name is chosen at the moment of the call from the flag and the current language, so one
// record gives different names without being changed. The stored donor name is not touched.
TEST(DonationRecordTest, ADonorWhoIsNotShownIsAnonymousInEitherLanguage) {
  DonationRecord d;
  d.donorName = "Asha Verma";
  EXPECT_EQ(d.displayName(), "Asha Verma");
  d.showPublicly = false;
  AppLocale::setHindi(true);
  EXPECT_EQ(d.displayName(), "गुमनाम दाता");
  AppLocale::setHindi(false);
  EXPECT_EQ(d.displayName(), "Anonymous Donor");
  // The language is shared by the whole process, so the test puts it back to Hindi before it ends;
  // other tests in the same run would otherwise see English texts.
  AppLocale::setHindi(true);
}

// Progress is raised divided by goal, held between 0 and 1: 250 / 1000 gives 0.25, 1500 / 1000
// stops at 1, and -5 / 1000 stops at 0. A goal of zero or less gives 0, which also avoids the
// division by zero.
TEST(DonationCampaignTest, ProgressAndTheDefaultPayload) {
  const struct {
    double raised, goal, progress;
  } cases[] = {{0, 0, 0}, {500, 0, 0}, {500, -10, 0}, {1500, 1000, 1.0}, {250, 1000, 0.25}, {-5, 1000, 0}};
  for (const auto& c : cases) {
    DonationCampaign campaign;
    campaign.raisedAmount = c.raised;
    campaign.goalAmount = c.goal;
    EXPECT_DOUBLE_EQ(campaign.progress(), c.progress) << c.raised << " of " << c.goal;
  }
  DonationCampaign campaign;
  campaign.id = "camp7";
  // Without a payload of its own, a campaign is written with one made from its NGO and id, so the
  // id has to be set before the map is built.
  EXPECT_EQ(campaign.toFirestore().value("qrPayload"), cloud::Value("TESSARO|donate|ngo_001|campaign|camp7"));
  campaign.qrPayload = "kept";
  EXPECT_EQ(campaign.toFirestore().value("qrPayload"), cloud::Value("kept"));
  // The id is not among the written keys; it lives only in the document's path and in the payload.
  EXPECT_EQ(campaign.toFirestore().keys(),
            QStringList({"ngoId", "schoolId", "title", "titleHi", "description", "goalAmount", "raisedAmount",
                         "category", "isActive", "qrPayload", "updatedAt"}));
}

TEST(DonationEnumTest, NamesLabelsAndTexts) {
  EXPECT_EQ(DonationCategoryX::text(DonationCategory::education), "DonationCategory.education");
  EXPECT_EQ(DonationCategoryX::labelHi(DonationCategory::generalFund), "सामान्य निधि");
  EXPECT_EQ(PaymentMethodX::label(PaymentMethod::netBanking), "Net Banking");
  EXPECT_EQ(DownloadMethodX::label(DownloadMethod::receipt), "Receipt #");
  // Names are what the documents store, so every member must survive being written and read. A
  // member that `fromName` does not know would come back as something else and fail here.
  for (DonationCategory c : DonationCategoryX::all())
    EXPECT_EQ(DonationCategoryX::fromName(DonationCategoryX::name(c)), c);
  for (PaymentMethod m : PaymentMethodX::all())
    EXPECT_EQ(PaymentMethodX::fromName(PaymentMethodX::name(m)), m);
}

}  // namespace
