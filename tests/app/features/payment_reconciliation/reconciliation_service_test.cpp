// The two payment feeds the server writes, read back through the service as the NGO's administrator
// reads them, and refused to a school's principal.
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/live_list.h"
#include "features/payment_reconciliation/data/services/reconciliation_service.h"
#include "kit/date_time.h"

#include "cloud/firestore.h"
#include "support/app_test_device.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

// 2026-03-05 09:00 local time, and a minute later for each step.
cloud::Timestamp feedMinute(int minute) {
  // Callers pass 0 to 59, so the stamps stay within one hour and a larger minute means a newer
  // document.
  return cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 5, 9, minute).toUtcMicros());
}

class ReconciliationFeedsTest : public AppTestDevice {
 protected:
  // Waits for the write to finish, so a document is in place before a test opens a feed on it.
  void put(const QString& path, const cloud::Map& data) {
    await(cloudApp->serverFirestore().doc(path).set(data));
  }
  ReconciliationService& service() { return container->read(reconciliationServiceProvider); }
  template <class T>
  static QStringList idsOf(const ReconciliationFeed<T>& feed) {
    QStringList ids;
    for (const T& item : feed.items) ids << item.id;
    return ids;
  }
};

TEST_F(ReconciliationFeedsTest, TheWebhookFeedHoldsTheFiftyNewestEventsNewestFirst) {
  // The ids are padded to two digits, e00 to e54, and the number is also the minute, so an id
  // tells the event's age.
  for (int i = 0; i < 55; ++i) {
    put(QStringLiteral("payment_webhook_events/e%1").arg(i, 2, 10, QLatin1Char('0')),
        {{"gateway", "razorpay"},
         {"eventType", "payment.captured"},
         {"signatureVerified", i % 2 == 0},
         {"processedAt", feedMinute(i)}});
  }
  // The newest of 56 documents carries nothing but its time. With it first, 49 places are left for
  // e54 down to e06, and e00 to e05 fall outside the fifty.
  put("payment_webhook_events/bare", {{"processedAt", feedMinute(59)}});
  actAs("ngoAdmin", "");
  auto stream = service().watchWebhookEvents();
  const ReconciliationFeed<WebhookEvent> feed = await(firstDelivery(stream));
  ASSERT_FALSE(feed.error) << feed.error->toStdString();
  ASSERT_EQ(feed.items.size(), 50);
  EXPECT_EQ(idsOf(feed).mid(0, 3), (QStringList{"bare", "e54", "e53"}));
  EXPECT_EQ(feed.items.last().id, "e06");
  // Missing keys take their defaults.
  EXPECT_EQ(feed.items[0], (WebhookEvent{.id = "bare", .processedAt = feedMinute(59).toDateTime()}));
  EXPECT_EQ(feed.items[1], (WebhookEvent{.id = "e54",
                                         .gateway = "razorpay",
                                         .eventType = "payment.captured",
                                         .signatureVerified = true,
                                         .processedAt = feedMinute(54).toDateTime()}));
  // This is e53; odd numbers were written with an unverified signature.
  EXPECT_FALSE(feed.items[2].signatureVerified);
}

TEST_F(ReconciliationFeedsTest, TheLogFeedHoldsTheNgosHundredNewestEntriesInPaise) {
  // 101 entries share 60 minutes: l000 and l060 both stand at 09:00, for example, so equal times
  // occur in the feed.
  for (int i = 0; i < 101; ++i) {
    put(QStringLiteral("payment_reconciliation_logs/l%1").arg(i, 3, 10, QLatin1Char('0')),
        {{"ngoId", "ngo_001"},
         {"paymentType", "donation"},
         {"amount", 500},
         {"createdAt", feedMinute(i % 60)}});
  }
  // Midnight of 6 March is later than every minute of the 5th, which puts this entry first. It is
  // the 102nd for ngo_001, so two older ones must drop out.
  put("payment_reconciliation_logs/newest",
      {{"ngoId", "ngo_001"},
       {"schoolId", "s1"},
       {"paymentType", "donation"},
       {"receiptNumber", "DON-2026-000041"},
       {"amount", 1250.5},
       {"gateway", "razorpay"},
       {"status", "success"},
       {"createdAt", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 3, 6).toUtcMicros())}});
  // The latest date of all belongs to another NGO. Without a filter by ngoId this entry would head
  // the feed, so its absence can't come from the limit of a hundred.
  put("payment_reconciliation_logs/other",
      {{"ngoId", "ngo_002"},
       {"createdAt", cloud::Timestamp::fromMicros(kit::LocalDateTime(2026, 4, 1).toUtcMicros())}});
  actAs("ngoAdmin", "");
  auto stream = service().watchReconciliationLogs();
  const ReconciliationFeed<ReconciliationLog> feed = await(firstDelivery(stream));
  ASSERT_FALSE(feed.error) << feed.error->toStdString();
  ASSERT_EQ(feed.items.size(), 100);
  EXPECT_FALSE(idsOf(feed).contains("other"));
  const ReconciliationLog& newest = feed.items.first();
  EXPECT_EQ(newest.id, "newest");
  EXPECT_EQ(newest.receiptNumber, "DON-2026-000041");
  // Stored amounts are in rupees and may have a fraction: 1250.5 times 100 is 125050 paise.
  EXPECT_EQ(newest.amountPaise, 125050);
  EXPECT_EQ(newest.gateway, "razorpay");
  EXPECT_EQ(newest.status, "success");
  EXPECT_EQ(feed.items[1].receiptNumber, std::nullopt);
  EXPECT_EQ(feed.items[1].amountPaise, 50000);
  // Starts at 1 because the first item is known by its id above. Equality is allowed since entries
  // share minutes, and the bound keeps i + 1 inside the list.
  for (qsizetype i = 1; i + 1 < feed.items.size(); ++i) {
    ASSERT_GE(*feed.items[i].createdAt, *feed.items[i + 1].createdAt) << i;
  }
}

TEST_F(ReconciliationFeedsTest, ASchoolsPrincipalReadsNeitherFeed) {
  put("payment_webhook_events/e", {{"gateway", "razorpay"}, {"processedAt", feedMinute(0)}});
  put("payment_reconciliation_logs/l",
      {{"ngoId", "ngo_001"}, {"schoolId", "s1"}, {"amount", 500}, {"createdAt", feedMinute(0)}});
  // The log entry names this principal's own school, s1, and is refused all the same.
  actAs("principal", "s1");
  auto events = service().watchWebhookEvents();
  auto logs = service().watchReconciliationLogs();
  const ReconciliationFeed<WebhookEvent> eventFeed = await(firstDelivery(events));
  const ReconciliationFeed<ReconciliationLog> logFeed = await(firstDelivery(logs));
  // A refusal arrives as a delivery with its error set and no items, so awaiting the first
  // delivery still completes.
  EXPECT_TRUE(eventFeed.error);
  EXPECT_TRUE(eventFeed.items.isEmpty());
  EXPECT_TRUE(logFeed.error);
  EXPECT_TRUE(logFeed.items.isEmpty());
}


TEST_F(ReconciliationFeedsTest, AnotherNgosAdministratorReadsNoneOfTheLog) {
  put("payment_reconciliation_logs/l",
      {{"ngoId", "ngo_001"}, {"amount", 500}, {"createdAt", feedMinute(0)}});
  const QString email = "admin@other-ngo.in";
  const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
  const cloud::Map profile{{"name", "Other Admin"}, {"email", email}, {"role", "ngoAdmin"},
                           {"status", "approved"}, {"ngoId", "ngo_002"}};
  await(cloudApp->serverFirestore().doc("users/" + uid).set(profile));
  // Profile and claims come from the same map, so both name ngo_002, and both are in place before
  // the sign-in that opens the session.
  cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  auto logs = service().watchReconciliationLogs();
  const ReconciliationFeed<ReconciliationLog> feed = await(firstDelivery(logs));
  // Only emptiness is checked, so a refusal and a query that finds nothing would both pass.
  EXPECT_TRUE(feed.items.isEmpty());
}

}  // namespace
