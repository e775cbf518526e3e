// The donation store over the embedded cloud, signed in as the NGO's administrator: totals in paise,
// the receipt numbers and their clashes, the one-batch save, the live lists and the lookups.
#include "core/donations/donation_firestore_service.h"
#include "core/donations/public_donation.h"

#include "cloud/firestore.h"
#include "kit/clock.h"

#include "support/app_test_device.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using lumora::test::await;
using lumora::test::spinUntil;

// Each test works through two handles. `server()` writes and inspects documents directly in the
// embedded cloud, while `service()` is the store under test, read from its provider as the app
// reads it. Tests therefore prepare and check documents by path, and leave only the behaviour
// being tested to the service.
class DonationFirestoreServiceTest : public lumora::test::AppTestDevice {
 protected:
  // The base fixture sets itself up first, then the administrator is signed in. Any test body that
  // calls `service()` does so with that role already in place; without it, reads of the donations
  // are refused, as the signed-out fixture further down shows.
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("ngoAdmin", "");
  }
  cloud::Firestore& server() { return cloudApp->serverFirestore(); }
  // A plain set replaces the whole document, so storing a path twice keeps nothing of the first
  // map.
  void store(const QString& path, const cloud::Map& doc) { await(server().doc(path).set(doc)); }
  // A completed donation document of the NGO; `minute` orders them by time.
  void donation(const QString& id, cloud::Map doc, int minute = 0) {
    // The map was taken by value, so the caller's copy gets no time. The base is midnight UTC on 1
    // January 2026 in microseconds, and a minute adds 60,000,000. The cast to 64 bits matters:
    // from minute 36 on, the product (2,160,000,000) no longer fits a 32-bit int.
    doc.insert("donatedAt",
               cloud::Timestamp::fromMicros(1'767'225'600'000'000 + qint64(minute) * 60'000'000));
    store("ngos/ngo_001/donations/" + id, doc);
  }
  // The same donation with its public record, as the store saves them.
  void donationShown(const QString& id, cloud::Map doc, int minute = 0) {
    donation(id, doc, minute);
    // The public record is built from the document as it reads back, not from the map passed in,
    // so the defaults of missing keys (status, NGO, visibility) reach it as well.
    const DonationRecord stored =
        DonationRecord::fromFirestore(id, this->stored("ngos/ngo_001/donations/" + id).value());
    store("ngos/ngo_001/public_donations/" + id, PublicDonation::of(stored).toFirestore());
  }
  // A missing document gives nullopt, which lets a test assert that something was not stored.
  // Calls that go straight to `->value(...)` rely on the document being there.
  std::optional<cloud::Map> stored(const QString& path) {
    const cloud::DocumentSnapshot snap = await(server().doc(path).get());
    return snap.exists() ? std::optional<cloud::Map>(snap.data()) : std::nullopt;
  }
  // Counts the donations of one NGO whatever their status, including those a test stored by hand.
  int storedDonations(const QString& ngo = "ngo_001") {
    return await(server().collection("ngos/" + ngo + "/donations").get()).size();
  }
  DonationFirestoreService& service() { return read(donationFirestoreServiceProvider); }
  // The smallest record the tests save: no receipt number, so the save has to draw one, and one
  // fixed mobile, so all records made here belong to the same donor unless a test changes it.
  static DonationRecord record(double amount, std::optional<QString> campaignId = std::nullopt) {
    DonationRecord d;
    d.donorName = "Asha";
    d.donorMobile = "9800000001";
    d.amount = amount;
    d.campaignId = campaignId;
    return d;
  }
};

// Amounts are summed as whole paise: 399970 + 499990 + 300040 = 1200000, which is exactly
// 12000.00. Donations a and b share a mobile and count as one donor although their e-mails differ.
// The pending and the failed donation add neither money nor donors.
TEST_F(DonationFirestoreServiceTest, StatsCountCompletedDonationsAndDistinctContactsInPaise) {
  donation("a", {{"amount", 3999.7}, {"donorMobile", "9800000001"}, {"donorEmail", "a@x.in"}});
  donation("b", {{"amount", 4999.9}, {"donorMobile", "9800000001"}, {"donorEmail", "other@x.in"}});
  donation("c", {{"amount", 3000.4}});  // neither contact: raised, no donor
  donation("d", {{"amount", 7000}, {"donorMobile", "9800000002"}, {"status", "pending"}});
  donation("e", {{"amount", 1000}, {"donorEmail", "e@x.in"}, {"status", "failed"}});
  // An integer, a real and a missing amount stand side by side: 10000 + 5000 + 0 = 15000 spent.
  store("ngos/ngo_001/utilization/u1", {{"ngoId", "ngo_001"}, {"amount", 10000}});
  store("ngos/ngo_001/utilization/u2", {{"ngoId", "ngo_001"}, {"amount", 5000.0}});
  store("ngos/ngo_001/utilization/u3", {{"ngoId", "ngo_001"}});  // no amount counts 0
  store("ngos/ngo_001/campaigns/c1", {{"isActive", true}});
  store("ngos/ngo_001/campaigns/c2", {{"isActive", false}});
  // Another NGO's donation must stay out of the totals; 99999 would show at once in the raised
  // sum.
  store("ngos/ngo_002/donations/x", {{"amount", 99999}});

  const DonationStats stats = await(service().getStats());
  EXPECT_EQ(stats.raisedTotal, 12000.0);  // as reals the three amounts add to 11999.999999999998
  EXPECT_EQ(stats.donorTotal, 1);
  EXPECT_EQ(stats.activeCampaignTotal, 1);
  EXPECT_EQ(stats.utilizedTotal, 15000.0);
  // The balance is raised minus spent, 12000 - 15000, and may go below zero; it is not clamped.
  EXPECT_EQ(stats.balance, -3000.0);

  // One amount stored as text fails the whole computation. It is neither skipped nor parsed, so a
  // damaged document cannot quietly lower the totals.
  donation("bad", {{"amount", "500"}});
  EXPECT_THROW(await(service().getStats()), std::invalid_argument);
}

// The expected counts fit one student per 500 and one book per 200, rounded down: 4999 / 200 =
// 24.995 gives 24 books, and 5499.99 / 500 gives 10 students. The category's label goes into the
// English sentence in Hindi, while the two sports amounts below 1000 get the general thanks.
TEST_F(DonationFirestoreServiceTest, TheImpactSentenceFollowsTheAmount) {
  const struct {
    DonationCategory category;
    double amount;
    const char* sentence;
  } cases[] = {
      {DonationCategory::smartClassroom, 5000, "Your donation helped support 10 students with स्मार्ट कक्षा."},
      {DonationCategory::library, 4999, "Your donation helped purchase 24 books for the library."},
      {DonationCategory::library, 1000, "Your donation helped purchase 5 books for the library."},
      {DonationCategory::sports, 999.99, "Thank you! Your contribution supports rural education."},
      {DonationCategory::sports, 999, "Thank you! Your contribution supports rural education."},
      {DonationCategory::education, 5499.99, "Your donation helped support 10 students with शिक्षा."},
  };
  for (const auto& c : cases) {
    // The sentences hold Devanagari in plain char literals, so they are decoded as UTF-8 before
    // the comparison.
    EXPECT_EQ(DonationFirestoreService::buildImpactMessage(c.category, c.amount),
              QString::fromUtf8(c.sentence))
        << c.amount;
  }
}

TEST_F(DonationFirestoreServiceTest, ADonationForACampaignRaisesItInTheSameWrite) {
  store("ngos/ngo_001/campaigns/camp1", {{"title", "Library"}, {"raisedAmount", 1000.0}});
  // Reading the record from a document with the integer 500 prepares the type check below: the
  // amount must come out of the save as a real even though it went in as an integer.
  DonationRecord d = DonationRecord::fromFirestore({}, {{"amount", 500}, {"campaignId", "camp1"}});
  const QString id = await(service().saveDonation(d));
  const std::optional<cloud::Map> doc = stored("ngos/ngo_001/donations/" + id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value("amount").type(), cloud::Value::Type::Double);
  EXPECT_EQ(doc->value("amount").toDouble(), 500.0);
  // The server fills in the creation time, so what is stored is a real timestamp and no longer the
  // placeholder the record writes.
  EXPECT_EQ(doc->value("createdAt").type(), cloud::Value::Type::Timestamp);
  // The campaign's total grows by the donation, 1000 + 500 = 1500, and the title beside it
  // survives, so the save updates the one field and does not replace the document.
  EXPECT_EQ(stored("ngos/ngo_001/campaigns/camp1")->value("raisedAmount"), cloud::Value(1500.0));
  EXPECT_EQ(stored("ngos/ngo_001/campaigns/camp1")->value("title"), cloud::Value("Library"));
  const QString receipt = doc->value("receiptNumber").toString();
  // The verification code is built from the NGO and the receipt number drawn during the same save,
  // so the two must agree.
  EXPECT_EQ(doc->value("qrVerificationCode"), cloud::Value("TESSARO|cert|ngo_001|" + receipt));

  // A campaign that is not stored fails the save, and the donation is not stored either.
  EXPECT_THROW(await(service().saveDonation(record(700, QString("gone")))), cloud::CloudException);
  // Still only the first donation: the failed campaign update took the new donation down with it,
  // which holds only while both are in one batch.
  EXPECT_EQ(storedDonations(), 1);
  // A slash in the campaign id would add segments to the document path. Such an id is rejected as
  // an invalid argument, a different error from the cloud's own for a campaign that does not
  // exist.
  EXPECT_THROW(await(service().saveDonation(record(700, QString("a/b")))), std::invalid_argument);
  DonationRecord elsewhere = record(700);
  // The NGO id is part of the path too and gets the same check, so a record cannot steer its write
  // into another NGO's collection.
  elsewhere.ngoId = "../ngo_002";
  EXPECT_THROW(await(service().saveDonation(elsewhere)), std::invalid_argument);
  EXPECT_EQ(storedDonations(), 1);
}

// A number is the year followed by the last six digits of the time in milliseconds. 1767300987650
// ms gives 987650, and 1767300004082 ms gives 004082, where the leading zeros must be kept. The
// fake clock makes these digits, and with them the clashes, predictable.
TEST_F(DonationFirestoreServiceTest, ReceiptNumbersAreCheckedForAClashAndRedrawn) {
  kit::ScopedFakeClock clock;
  clock.clock.setNowMicros(1'767'300'987'650'000);  // January 2026, ...987650 ms
  EXPECT_EQ(DonationFirestoreService::generateReceiptNumber(), "DON-2026-987650");
  clock.clock.setNowMicros(1'767'300'004'082'000);
  EXPECT_EQ(DonationFirestoreService::generateReceiptNumber(), "DON-2026-004082");

  // The clock stands still: the second donation's number would repeat the first one's.
  const QString first = await(service().saveDonation(record(100)));
  const QString second = await(service().saveDonation(record(200)));
  const QString a = stored("ngos/ngo_001/donations/" + first)->value("receiptNumber").toString();
  const QString b = stored("ngos/ngo_001/donations/" + second)->value("receiptNumber").toString();
  EXPECT_EQ(a, "DON-2026-004082");
  EXPECT_NE(a, b);
  // A number another NGO holds clashes too; five clashes in a row fail and store nothing.
  store("ngos/ngo_002/donations/x", {{"receiptNumber", "DON-2026-004084"}});
  // With the clock still at 004082, the two saves above and these three documents are meant to
  // occupy five consecutive numbers, 004082 to 004086. This relies on a redraw moving on to the
  // next number; change that step and the stored numbers must change with it.
  store("ngos/ngo_001/donations/y", {{"receiptNumber", "DON-2026-004085"}});
  store("ngos/ngo_001/donations/z", {{"receiptNumber", "DON-2026-004086"}});
  EXPECT_THROW(await(service().saveDonation(record(300))), std::runtime_error);
  // The four are the two saved donations and the hand-stored y and z; x belongs to the other NGO,
  // and the failed save added nothing.
  EXPECT_EQ(storedDonations(), 4);
  // Eight milliseconds later the first number drawn is 004090, which nobody holds, so the same
  // donation now saves.
  clock.clock.setNowMicros(1'767'300'004'090'000);
  EXPECT_NO_THROW(await(service().saveDonation(record(300))));
}

TEST_F(DonationFirestoreServiceTest, AReceiptNumberTheRecordCarriesIsKept) {
  DonationRecord d = record(2500);
  d.receiptNumber = "DON-2026-000042";
  // The code carried in names a different receipt on purpose. The save keeps the receipt number
  // but rebuilds the code from it, so a stale code never reaches the stored document.
  d.qrVerificationCode = "TESSARO|cert|ngo_001|DON-1999-000001";
  const QString id = await(service().saveDonation(d));
  const std::optional<cloud::Map> doc = stored("ngos/ngo_001/donations/" + id);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->value("receiptNumber"), cloud::Value("DON-2026-000042"));
  EXPECT_EQ(doc->value("qrVerificationCode"), cloud::Value("TESSARO|cert|ngo_001|DON-2026-000042"));
  const std::optional<DonationRecord> found = await(service().getByReceiptNumber("DON-2026-000042"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, id);
  // An unknown number is an ordinary empty answer, not an error, and so is an empty one.
  EXPECT_FALSE(await(service().getByReceiptNumber("DON-2026-999999")));
  EXPECT_FALSE(await(service().getByReceiptNumber("")));
}

TEST_F(DonationFirestoreServiceTest, TheLookupByReceiptFindsADonationOfAnyNgoAndStatus) {
  store("ngos/ngo_002/donations/x", {{"receiptNumber", "DON-2026-123456"}, {"status", "refunded"}});
  // The caller names no NGO, and the signed-in administrator's own NGO does not narrow the search:
  // the only match lies under ngo_002 and is refunded.
  const std::optional<DonationRecord> found = await(service().getByReceiptNumber("DON-2026-123456"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "x");
  EXPECT_EQ(found->ngoId, "ngo_001");  // the document names no NGO of its own
  EXPECT_EQ(found->status, DonationStatus::refunded);
}

// With a mobile given, the e-mail is not consulted, so e1 is missing from the first case. An empty
// mobile counts as none and the e-mail is used instead. The results come newest first, m2 (minute
// 3) before m1 (minute 1), and a pending donation is included.
TEST_F(DonationFirestoreServiceTest, TheLookupByContactComparesTheMobileFirstAndExactly) {
  donation("m1", {{"donorMobile", "9800000001"}, {"donorEmail", "Asha@x.in"}, {"status", "pending"}}, 1);
  donation("m2", {{"donorMobile", "9800000001"}}, 3);
  donation("e1", {{"donorEmail", "asha@x.in"}}, 2);
  // Reduces the records to their ids in the order delivered, so that each comparison checks the
  // order as well as the matches.
  const auto ids = [](const QList<DonationRecord>& list) {
    QStringList out;
    for (const DonationRecord& d : list) out << d.id;
    return out;
  };
  const struct {
    std::optional<QString> email, mobile;
    QStringList found;
  } cases[] = {
      {QString("asha@x.in"), QString("9800000001"), {"m2", "m1"}},  // the mobile wins
      {QString("asha@x.in"), QString(""), {"e1"}},
      {QString("ASHA@x.in"), std::nullopt, {}},  // case counts
      {std::nullopt, std::nullopt, {}},
      {QString(""), QString(""), {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids(await(service().getByContact(c.email, c.mobile))), c.found)
        << c.email.value_or("-").toStdString() << " " << c.mobile.value_or("-").toStdString();
  }
}

// Of the 150 completed donations the newest hundred are d149 down to d050. The pending one at
// minute 200 is newer than all of them and still must not appear. The hidden d149 keeps its place
// on the wall, but under the anonymous name.
TEST_F(DonationFirestoreServiceTest, TheDonorWallHoldsTheHundredNewestCompletedDonations) {
  for (int i = 0; i < 150; ++i) {
    cloud::Map doc{{"donorName", QString("Donor %1").arg(i)}, {"amount", 100}};
    if (i == 149) doc.insert("showPublicly", false);
    // The ids are padded to three digits, so number 50 is d050, the last entry expected on the
    // wall.
    donationShown(QString("d%1").arg(i, 3, 10, QChar('0')), doc, i);
  }
  donationShown("pending", {{"donorName", "Late"}, {"status", "pending"}}, 200);
  // The callback below writes into this list, so the list is declared before the subscription and
  // outlives it.
  QList<DonationFeed<PublicDonation>> feeds;
  kit::BroadcastStream<DonationFeed<PublicDonation>> wall = service().watchDonorWall();
  const kit::Subscription sub = wall.listen([&](const DonationFeed<PublicDonation>& f) { feeds << f; });
  ASSERT_TRUE(spinUntil([&] { return !feeds.isEmpty(); }));
  // A reference into the list holds only until another delivery is appended. The checks below
  // therefore run before the event loop turns again, and later code asks for `last()` afresh.
  const DonationFeed<PublicDonation>& feed = feeds.last();
  ASSERT_FALSE(feed.error) << feed.error->toStdString();
  ASSERT_EQ(feed.items.size(), 100);
  EXPECT_EQ(feed.items.front().id, "d149");
  EXPECT_EQ(feed.items.front().displayName(), "गुमनाम दाता");
  EXPECT_EQ(feed.items.back().id, "d050");

  QList<DonationFeed<DonationRecord>> shown;
  // The flag leaves out hidden donations: 150 completed less d149 makes 149, starting at d148. It
  // also shows that this list, unlike the wall, does not stop at a hundred.
  kit::BroadcastStream<DonationFeed<DonationRecord>> publicOnly = service().watchDonations("ngo_001", true);
  const kit::Subscription sub2 =
      publicOnly.listen([&](const DonationFeed<DonationRecord>& f) { shown << f; });
  ASSERT_TRUE(spinUntil([&] { return !shown.isEmpty(); }));
  ASSERT_EQ(shown.last().items.size(), 149);
  EXPECT_EQ(shown.last().items.front().id, "d148");

  QList<DonationFeed<PublicDonation>> publicShown;
  // The same filter over the public records must give the same 149, since `donationShown` stored
  // both forms of each donation.
  kit::BroadcastStream<DonationFeed<PublicDonation>> publicRecords = service().watchPublicDonations(true);
  const kit::Subscription sub3 =
      publicRecords.listen([&](const DonationFeed<PublicDonation>& f) { publicShown << f; });
  ASSERT_TRUE(spinUntil([&] { return !publicShown.isEmpty(); }));
  ASSERT_EQ(publicShown.last().items.size(), 149);
  EXPECT_EQ(publicShown.last().items.front().id, "d148");

  // A document that does not read turns the delivery into an error.
  store("ngos/ngo_001/public_donations/bad",
        {{"amount", "lots"},
         {"donatedAt", cloud::Timestamp::fromMicros(1'767'225'600'000'000 + 300 * 60'000'000LL)}});
  ASSERT_TRUE(spinUntil([&] { return feeds.last().error.has_value(); }));
  // The failed delivery carries no items at all, neither the readable ones nor those of the
  // delivery before.
  EXPECT_TRUE(feeds.last().items.isEmpty());
}

TEST_F(DonationFirestoreServiceTest, ThePublicRecordOfASavedDonationCarriesNoContact) {
  DonationRecord hidden = record(1500);
  // The space is deliberate: the donor key must come out the same for this spelling and for the
  // plain digits used further down.
  hidden.donorMobile = "98000 00001";
  hidden.donorEmail = "asha@mail.in";
  hidden.city = "Patna";
  hidden.state = "Bihar";
  hidden.category = DonationCategory::education;
  hidden.showPublicly = false;
  hidden.razorpayPaymentId = "pay_1";
  hidden.razorpayOrderId = "order_1";
  hidden.impactMessage = "Books";
  hidden.schoolId = "s1";
  const QString id = await(service().saveDonation(hidden));
  const cloud::Map donation = stored("ngos/ngo_001/donations/" + id).value();
  const std::optional<cloud::Map> shown = stored("ngos/ngo_001/public_donations/" + id);
  ASSERT_TRUE(shown);
  // The keys are sorted because only the set matters here. The list is exhaustive, so a field
  // added to the public record fails this check until someone decides that it may be public.
  QStringList keys = shown->keys();
  keys.sort();
  EXPECT_EQ(keys, QStringList({"amount", "campaignId", "category", "city", "donatedAt", "donorKey",
                               "donorName", "purpose", "showPublicly", "state", "status"}));
  // Nothing the administrators' record keeps of the donor's contact, receipt or payment appears.
  for (const char* secret : {"donorMobile", "donorEmail", "receiptNumber", "qrVerificationCode",
                             "razorpayPaymentId", "razorpayOrderId", "schoolId", "impactMessage"}) {
    const QString value = donation.value(secret).toString();
    // Each value must be present before it is searched for. Every string contains the empty one,
    // so a missing value would say nothing about a leak.
    ASSERT_FALSE(value.isEmpty()) << secret;
    for (const auto& [key, kept] : *shown)
      EXPECT_FALSE(kept.toString().contains(value)) << secret << " in " << key.toStdString();
  }
  // The loop looked for the mobile as typed, with its space. This check covers the bare digits,
  // which the key could otherwise give away.
  EXPECT_FALSE(shown->value("donorKey").toString().contains("9800000001"));
  EXPECT_EQ(shown->value("donorName"), cloud::Value("Anonymous Donor"));
  EXPECT_EQ(shown->value("showPublicly"), cloud::Value(false));
  EXPECT_EQ(shown->value("amount"), cloud::Value(1500.0));
  EXPECT_EQ(shown->value("purpose"), donation.value("purpose"));
  EXPECT_EQ(shown->value("donatedAt"), donation.value("donatedAt"));

  // One donor's donations share the key within the NGO, however the mobile was written; another NGO's
  // key of the same donor differs.
  DonationRecord again = record(10);
  again.donorMobile = "9800000001";
  const QString second = await(service().saveDonation(again));
  EXPECT_EQ(stored("ngos/ngo_001/public_donations/" + second)->value("donorKey"), shown->value("donorKey"));
  // The key is computed directly here, without a save: only the NGO has changed, and that alone
  // must change the key.
  again.ngoId = "ngo_002";
  EXPECT_NE(donorKeyOf(again), shown->value("donorKey").toString());
  EXPECT_EQ(stored("ngos/ngo_001/public_donations/" + second)->value("donorName"), cloud::Value("Asha"));
}

// Subscribing delivers the current totals once, here all zero, and each saved donation then brings
// one further delivery. The feeds are awaited by count, so a save that delivered twice would upset
// the indexes that follow.
TEST_F(DonationFirestoreServiceTest, LiveTotalsFollowEachChangeOfTheDonationsInOrder) {
  QList<DonationStatsFeed> feeds;
  kit::BroadcastStream<DonationStatsFeed> stream = service().watchStatsStream();
  const kit::Subscription sub = stream.listen([&](const DonationStatsFeed& f) { feeds << f; });
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 1; }));
  EXPECT_EQ(feeds[0].stats, DonationStats{});
  await(service().saveDonation(record(1000)));
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 2; }));
  EXPECT_EQ(feeds[1].stats->raisedTotal, 1000.0);
  // Two changes while one computation may still run: one delivery each, the later one last.
  await(service().saveDonation(record(250.5)));
  await(service().saveDonation(record(0.25)));
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 4; }));
  // 1000 + 250.50 + 0.25 = 1250.75, from three donations of the same mobile, hence still one
  // donor.
  EXPECT_EQ(feeds[3].stats->raisedTotal, 1250.75);
  EXPECT_EQ(feeds[3].stats->donorTotal, 1);
  // Campaigns and spending alone deliver nothing.
  store("ngos/ngo_001/campaigns/c1", {{"isActive", true}});
  store("ngos/ngo_001/utilization/u1", {{"amount", 50}});
  // Something that must not happen cannot be waited for, so the event loop is given some turns in
  // which a wrong delivery could arrive.
  lumora::test::drainEvents(20);
  EXPECT_EQ(feeds.size(), 4);
}

TEST_F(DonationFirestoreServiceTest, LivePublicTotalsCountTheDonorsByTheirKey) {
  QList<DonationStatsFeed> feeds;
  kit::BroadcastStream<DonationStatsFeed> stream = service().watchPublicStatsStream();
  const kit::Subscription sub = stream.listen([&](const DonationStatsFeed& f) { feeds << f; });
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 1; }));
  EXPECT_EQ(feeds[0].stats, DonationStats{});
  await(service().saveDonation(record(400.03)));
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 2; }));
  DonationRecord other = record(99.97);
  // A second mobile gives a second donor key. The public records hold no contacts, so the key is
  // all that can tell the two donors apart.
  other.donorMobile = "9800000002";
  await(service().saveDonation(other));
  store("ngos/ngo_001/utilization/u1", {{"amount", 600}});
  ASSERT_TRUE(spinUntil([&] { return feeds.size() == 3; }));
  // In paise, 40003 + 9997 = 50000, exactly 500.
  EXPECT_EQ(feeds[2].stats->raisedTotal, 500.0);
  EXPECT_EQ(feeds[2].stats->donorTotal, 2);
  EXPECT_EQ(feeds[2].stats->utilizedTotal, 600.0);
  EXPECT_EQ(feeds[2].stats->balance, -100.0);
}

TEST_F(DonationFirestoreServiceTest, ANewCampaignNamesItsOwnIdInItsPayload) {
  DonationCampaign campaign;
  campaign.title = "Smart classes";
  // The payload ends in an open separator because the id does not exist before the save. The save
  // has to draw the id first and then complete the payload with it.
  campaign.qrPayload = "TESSARO|donate|ngo_001|campaign|";
  const QString id = await(service().saveCampaign(campaign));
  ASSERT_FALSE(id.isEmpty());
  const std::optional<cloud::Map> doc = stored("ngos/ngo_001/campaigns/" + id);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->value("qrPayload").toString().endsWith("|campaign|" + id));
  // A stored campaign is merged: what the map does not carry survives.
  store("ngos/ngo_001/campaigns/c9", {{"note", "kept"}, {"title", "Old"}});
  campaign.id = "c9";
  // With no payload set, the written map falls back to the default one, which is built from the
  // campaign's id, c9.
  campaign.qrPayload.reset();
  EXPECT_EQ(await(service().saveCampaign(campaign)), "c9");
  EXPECT_EQ(stored("ngos/ngo_001/campaigns/c9")->value("note"), cloud::Value("kept"));
  EXPECT_EQ(stored("ngos/ngo_001/campaigns/c9")->value("qrPayload"),
            cloud::Value("TESSARO|donate|ngo_001|campaign|c9"));

  CsrDonation csr;
  csr.companyName = "Acme";
  csr.amount = 100000;
  await(service().saveCsr(csr));
  const cloud::QuerySnapshot csrs = await(server().collection("ngos/ngo_001/csr_donations").get());
  ASSERT_EQ(csrs.size(), 1);
  // A company's donation goes to a collection of its own, and its amount is written as a real.
  EXPECT_EQ(csrs.docs().front().data().value("amount"), cloud::Value(100000.0));
}

}  // namespace

namespace {

// A visitor, signed out, reads what the public pages show and nothing of the donors' contacts.
class DonationPublicReadTest : public lumora::test::AppTestDevice {
 protected:
  // Used to prepare documents the visitor may not write, apart from `service()`, which reads with
  // the visitor's own rights.
  cloud::Firestore& server() { return cloudApp->serverFirestore(); }
  DonationFirestoreService& service() { return read(donationFirestoreServiceProvider); }
};

TEST_F(DonationPublicReadTest, AVisitorSignedOutReadsThePublicRecordsAndNotTheDonations) {
  DonationRecord d;
  d.donorName = "Asha";
  d.donorMobile = "9800000001";
  d.amount = 700;
  {
    // Saved as the server saves it, through the store.
    DonationFirestoreService serverStore(server());
    await(serverStore.saveDonation(d));
  }
  await(server().doc("ngos/ngo_001/utilization/u1").set({{"projectName", "Books"}, {"amount", 200}}));
  // The rest of the test means something only while nobody is signed in, so this is asserted
  // before the first read.
  ASSERT_FALSE(cloudApp->auth().currentUser());

  QList<DonationFeed<PublicDonation>> wall;
  kit::BroadcastStream<DonationFeed<PublicDonation>> wallStream = service().watchDonorWall();
  const kit::Subscription sub = wallStream.listen([&](const DonationFeed<PublicDonation>& f) { wall << f; });
  ASSERT_TRUE(spinUntil([&] { return !wall.isEmpty(); }));
  ASSERT_FALSE(wall.last().error) << wall.last().error->toStdString();
  ASSERT_EQ(wall.last().items.size(), 1);
  EXPECT_EQ(wall.last().items[0].displayName(), "Asha");
  const DonationStats stats = await(service().getPublicStats());
  EXPECT_EQ(stats.raisedTotal, 700.0);
  EXPECT_EQ(stats.donorTotal, 1);
  // 700 raised less 200 spent; the spending is readable to a visitor too.
  EXPECT_EQ(stats.balance, 500.0);

  QList<DonationFeed<DonationRecord>> donations;
  kit::BroadcastStream<DonationFeed<DonationRecord>> donationStream = service().watchDonations("ngo_001");
  const kit::Subscription sub2 =
      donationStream.listen([&](const DonationFeed<DonationRecord>& f) { donations << f; });
  ASSERT_TRUE(spinUntil([&] { return !donations.isEmpty(); }));
  // A refused live list reports the refusal as a delivery with an error and does not throw. The
  // one-time read below throws instead, so callers need to handle both ways.
  ASSERT_TRUE(donations.last().error);
  EXPECT_TRUE(donations.last().error->contains("permissions")) << donations.last().error->toStdString();
  // Caught by hand rather than with EXPECT_THROW, because the error's code is checked as well as
  // its type.
  try {
    await(service().getStats());
    ADD_FAILURE() << "a visitor read the donations";
  } catch (const cloud::CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
  }
  // Nor may a visitor write a public record of their own.
  EXPECT_THROW(await(cloudApp->firestore().doc("ngos/ngo_001/public_donations/x").set({{"amount", 1}})),
               cloud::CloudException);
}

}  // namespace
