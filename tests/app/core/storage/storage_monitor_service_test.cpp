/*
 * Checks the storage monitor at two levels. alertsFor is called directly with plain figures to fix
 * which alerts appear and in what order, while snapshot() runs on a test device whose settings and
 * upload queue are filled beforehand. The snapshot takes the tracked bytes and the last sync time
 * from entries whose keys belong to other services, so the tests write those entries themselves.
 * An alert carries an English message and also a text that depends on the language in AppLocale.
 */
#include "core/l10n/app_locale.h"
#include "core/storage/storage_monitor_service.h"
#include "core/storage/storage_policy_service.h"
#include "core/sync/firestore_sync_service.h"
#include "kit/json.h"
#include "kit/paths.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using lumora::test::await;

QStringList severities(const QList<StorageAlert>& alerts) {
  QStringList out;
  for (const StorageAlert& a : alerts) out << a.severity;
  return out;
}

TEST(StorageMonitorAlerts, TheBudgetAlertsTakeTurnsAndTheOthersFollowInOrder) {
  // A content size above zero keeps the missing-content alert away, so the budget rows show the
  // budget alert alone.
  constexpr qint64 kSome = 1'000;
  // The budget is 524'288'000 bytes and 80 % of it is 419'430'400. Both limits are exclusive:
  // exactly 80 % gives no alert and exactly the budget still gives "warning". Above the budget,
  // "critical" takes the place of the warning instead of joining it.
  const struct {
    const char* what;
    qint64 tracked;
    qint64 content;
    int pending;
    QStringList expected;
  } cases[] = {
      {"quiet", 0, kSome, 0, {}},
      {"exactly 80 %", 419'430'400, kSome, 0, {}},
      {"just above 80 %", 419'430'401, kSome, 0, {"warning"}},
      {"exactly the budget", 524'288'000, kSome, 0, {"warning"}},
      {"above the budget", 524'288'001, kSome, 0, {"critical"}},
      {"no content", 0, 0, 0, {"info"}},
      {"everything", 600'000'000, 0, 2, {"critical", "info", "info"}},
  };
  for (const auto& c : cases) {
    // alertsFor gets the over-budget flag as an argument, so the flag is worked out here with a
    // strict comparison: 524'288'000 is not over, 524'288'001 is.
    const bool over = c.tracked > StoragePolicyService::kMonthlyBudgetBytes;
    EXPECT_EQ(severities(StorageMonitorService::alertsFor(c.tracked, over, c.content, c.pending)), c.expected)
        << c.what;
  }
}

TEST(StorageMonitorAlerts, MessagesAreEnglishAndTheShownTextFollowsTheLanguage) {
  const QList<StorageAlert> alerts = StorageMonitorService::alertsFor(0, false, 0, 1);
  ASSERT_EQ(alerts.size(), 2);
  EXPECT_EQ(alerts[0].message, "Chapter content folder not found. Use Pen Drive/SSD with TESSARO_CONTENT.");
  EXPECT_EQ(alerts[1].message, "1 small uploads queued for sync when online.");
  // The alerts already exist when the language is switched, so localizedMessage() has to choose
  // its text at the time of the call.
  AppLocale::setHindi(false);
  EXPECT_EQ(alerts[0].localizedMessage(), "Chapter content folder not found. Keep TESSARO_CONTENT on a Pen Drive/SSD.");
  EXPECT_EQ(alerts[1].localizedMessage(), "1 small uploads are in the offline queue.");
  AppLocale::setHindi(true);
  EXPECT_EQ(alerts[1].localizedMessage(), "1 छोटे अपलोड ऑफ़लाइन कतार में हैं।");
  const QList<StorageAlert> budget = StorageMonitorService::alertsFor(600'000'000, true, 5, 0);
  EXPECT_EQ(budget[0].message, "Firebase Storage budget exceeded! Review uploads.");
  EXPECT_EQ(budget[0].localizedMessage(), "Firebase Storage बजट पार! अपलोड की समीक्षा करें।");
}

class StorageMonitorServiceTest : public lumora::test::AppTestDevice {
 protected:
  // Folders left in the documents folder would add to the local usage and could hide the
  // missing-content alert, so each test starts without them.
  void SetUp() override {
    AppTestDevice::SetUp();
    for (const char* name : {"TESSARO_CCTV", "TESSARO_FACE", "TESSARO_DOCUMENTS", "TESSARO_CONTENT"})
      QDir(QDir(kit::documentsFolder()).filePath(name)).removeRecursively();
  }
  // Writes the entry into the box as JSON text, past the queue's own service, so the snapshot has
  // to count what is stored.
  void queueUpload(const QString& key) {
    const kit::OrderedMap entry{{"id", key},
                                {"storagePath", "schools/s1/student_photos/" + key + ".jpg"},
                                {"contentType", "image/jpeg"},
                                {"byteLength", QVariant::fromValue<qint64>(4)},
                                {"queuedAt", "2026-03-05T09:07:00.000"},
                                {"retryCount", QVariant::fromValue<qint64>(0)},
                                {"bytesBase64", "AAAAAA=="}};
    kit::BoxStore::instance().box("offline_queue").put(key, kit::encodeJson(QVariant::fromValue(entry)));
  }
};

TEST_F(StorageMonitorServiceTest, TheSnapshotJoinsTheFiguresOfTheirOwners) {
  StorageMonitorSnapshot snapshot = await(read(storageMonitorServiceProvider).snapshot());
  EXPECT_EQ(snapshot.trackedFirebaseBytes, 0);
  EXPECT_EQ(snapshot.estimatedMonthlyCostInr, 0.0);
  EXPECT_EQ(snapshot.pendingUploads, 0);
  EXPECT_EQ(snapshot.lastSync, std::nullopt);
  EXPECT_FALSE(snapshot.overBudget);
  EXPECT_EQ(snapshot.localUsage.totalBytes, 0);
  EXPECT_EQ(severities(snapshot.alerts), QStringList{"info"});

  // 1'073'741'824 bytes cost 15.0 a month and also exceed the budget of 524'288'000. The alerts
  // are therefore "critical", then one "info" for the missing content and one for the queued
  // upload.
  settings().put(StoragePolicyService::kBytesUploadedKey, QVariant::fromValue<qint64>(1'073'741'824));
  settings().put(FirestoreSyncService::kLastSyncKey, "2026-03-05T09:07:00.000");
  queueUpload("u1");
  snapshot = await(read(storageMonitorServiceProvider).snapshot());
  EXPECT_EQ(snapshot.trackedFirebaseBytes, 1'073'741'824);
  EXPECT_DOUBLE_EQ(snapshot.estimatedMonthlyCostInr, 15.0);
  EXPECT_TRUE(snapshot.overBudget);
  EXPECT_EQ(snapshot.pendingUploads, 1);
  ASSERT_TRUE(snapshot.lastSync);
  EXPECT_EQ(snapshot.lastSync->toIso8601(), "2026-03-05T09:07:00.000");
  EXPECT_EQ(severities(snapshot.alerts), QStringList({"critical", "info", "info"}));
}

TEST_F(StorageMonitorServiceTest, AnUnreadableUploadFailsTheSnapshot) {
  // An entry that cannot be parsed is not left out of the count; the error comes out of snapshot()
  // to the caller.
  kit::BoxStore::instance().box("offline_queue").put("broken", "{not json");
  EXPECT_ANY_THROW(await(read(storageMonitorServiceProvider).snapshot()));
}

}  // namespace
