/*
 * Tests the offline settings, which are kept as one JSON text in the settings box, and the
 * clean-up of the sync queue that depends on them. OfflineSettingsService holds the current
 * values: load() takes them from the box, and each setter changes one and writes the whole record
 * back. SyncCleanupService gets that same service and uses its day limits to archive failed queue
 * entries first and delete them later. A fake clock runs throughout, so ages can be set exactly
 * and time moved by hand.
 */
#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_cleanup_service.h"
#include "kit/clock.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using lumora::test::await;

class OfflineSettingsTest : public lumora::test::BoxesFixture {
 protected:
  // Writes the raw text past the service, so that a test decides exactly what load() will find.
  void store(const QString& text) { settings().put(OfflineSettingsService::kStorageKey, text); }
  QString stored() { return settings().get(OfflineSettingsService::kStorageKey).toString(); }

  kit::ScopedFakeClock m_clock;
  OfflineSettingsService m_service;
};

TEST_F(OfflineSettingsTest, StoredRecordsReadWithTheirDefaults) {
  struct Row {
    const char* text;
    OfflineSettings expected;
  };
  OfflineSettings flags;
  flags.dataSaverMode = true;
  flags.slowInternetMode = true;
  flags.autoSyncEnabled = false;
  flags.wifiOnlySync = true;
  flags.maxRetries = 4;
  // A missing or null key falls back to its default. The last row has a lastOnlineAt of the right
  // type that is no date: it counts as never online and the record is still accepted.
  const Row rows[] = {
      {"{}", OfflineSettings{}},
      {R"({"dataSaverMode":true,"slowInternetMode":true,"autoSyncEnabled":false,"wifiOnlySync":true,)"
       R"("maxRetries":4})",
       flags},
      {R"({"lastOnlineAt":null,"maxRetries":null})", OfflineSettings{}},
      {R"({"lastOnlineAt":"yesterday"})", OfflineSettings{}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    store(QString::fromUtf8(row.text));
    // A new service for each row, so no row can pass on values that an earlier one loaded.
    OfflineSettingsService service;
    service.load();
    EXPECT_EQ(service.current(), row.expected);
  }
}

TEST_F(OfflineSettingsTest, LoadKeepsTheCurrentSettingsWhenTheRecordIsUnusable) {
  // 5 differs from the default of 10, so a load that fell back to the defaults instead of keeping
  // the current values would be noticed.
  ASSERT_EQ(m_service.setMaxRetries(5), std::nullopt);
  const OfflineSettings before = m_service.current();
  // One value of the wrong type makes the whole record unusable. That includes 3.0, which is whole
  // but written as a fraction, and 99999999999, which is too large for a 32-bit int.
  for (const char* text :
       {"not json", "[1,2]", R"({"autoSyncEnabled":"yes"})", R"({"maxRetries":3.0})", R"({"maxRetries":"3"})",
        R"({"lastOnlineAt":12})", R"({"maxRetries":99999999999})"}) {
    SCOPED_TRACE(text);
    store(QString::fromUtf8(text));
    m_service.load();
    EXPECT_EQ(m_service.current(), before);
  }
  settings().put(OfflineSettingsService::kStorageKey, 7);  // not text at all
  m_service.load();
  EXPECT_EQ(m_service.current(), before);
  // A record that is gone is treated like a broken one: load() does not reset the settings to
  // their defaults.
  settings().remove(OfflineSettingsService::kStorageKey);
  m_service.load();
  EXPECT_EQ(m_service.current(), before);
}

TEST_F(OfflineSettingsTest, EmergencyModeStartsAtThirtyWholeDaysOffline) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  struct Row {
    std::optional<kit::LocalDateTime> lastOnlineAt;
    bool forced;
    bool emergency;
  };
  // Only whole days count: 30 days less an hour is 29 and stays normal, exactly 30 starts
  // emergency mode. Never having been online, or a last time in the future, does not start it. The
  // forced flag does so whatever the date.
  const Row rows[] = {
      {std::nullopt, false, false},
      {now - (30 * 24h - 1h), false, false},
      {now - 30 * 24h, false, true},
      {now - 400 * 24h, false, true},
      {now + 24h, false, false},
      {std::nullopt, true, true},
      {now, true, true},
  };
  for (const Row& row : rows) {
    OfflineSettings s;
    s.lastOnlineAt = row.lastOnlineAt;
    s.emergencyOfflineMode = row.forced;
    EXPECT_EQ(s.isEmergencyMode(), row.emergency)
        << (row.lastOnlineAt ? row.lastOnlineAt->toIso8601().toStdString() : "never") << " forced "
        << row.forced;
  }
}

TEST_F(OfflineSettingsTest, StoredTextHasTheNineKeysInOrder) {
  // The clock stands still, so the time that markOnline stores and the now() read on the next line
  // give the same text.
  ASSERT_EQ(m_service.markOnline(), std::nullopt);
  const QString online = kit::LocalDateTime::now().toIso8601();
  EXPECT_EQ(
      stored(),
      QStringLiteral(R"({"dataSaverMode":false,"slowInternetMode":false,"emergencyOfflineMode":false,)"
                     R"("autoSyncEnabled":true,"wifiOnlySync":false,"lastOnlineAt":")") +
          online +
          QStringLiteral(R"(","maxRetries":10,"failedArchiveAfterDays":30,"failedDeleteAfterDays":90})"));
  // With no last online time the key is still written, as null, so the record has nine keys in
  // either case.
  EXPECT_EQ(
      OfflineSettings().toJsonText(),
      QStringLiteral(R"({"dataSaverMode":false,"slowInternetMode":false,"emergencyOfflineMode":false,)"
                     R"("autoSyncEnabled":true,"wifiOnlySync":false,"lastOnlineAt":null,"maxRetries":10,)"
                     R"("failedArchiveAfterDays":30,"failedDeleteAfterDays":90})"));
}

TEST_F(OfflineSettingsTest, EachSetterChangesItsFieldAndKeepsTheRest) {
  // Only three of the keys are stored, and two of them differ from their defaults so that a setter
  // which lost them would be caught.
  store(QStringLiteral(
      R"({"wifiOnlySync":true,"lastOnlineAt":"2026-01-01T08:30:00.000","dataSaverMode":true})"));
  m_service.load();
  const OfflineSettings start = m_service.current();
  ASSERT_TRUE(start.wifiOnlySync);
  ASSERT_TRUE(start.lastOnlineAt);

  ASSERT_EQ(m_service.setMaxRetries(3), std::nullopt);
  OfflineSettings expected = start;
  expected.maxRetries = 3;
  EXPECT_EQ(m_service.current(), expected);
  // A second service sees only what reached the box, so this checks the write and not just the
  // value in memory.
  OfflineSettingsService reread;
  reread.load();
  EXPECT_EQ(reread.current(), expected);

  ASSERT_EQ(m_service.setDataSaver(false), std::nullopt);
  ASSERT_EQ(m_service.setSlowInternet(true), std::nullopt);
  ASSERT_EQ(m_service.setAutoSync(false), std::nullopt);
  ASSERT_EQ(m_service.setEmergency(true), std::nullopt);
  ASSERT_EQ(m_service.setFailedArchiveAfterDays(1), std::nullopt);
  ASSERT_EQ(m_service.setFailedDeleteAfterDays(7), std::nullopt);
  // Only these six fields may differ. The earlier maxRetries of 3, wifiOnlySync and lastOnlineAt
  // must come through all the later writes.
  expected.dataSaverMode = false;
  expected.slowInternetMode = true;
  expected.autoSyncEnabled = false;
  expected.emergencyOfflineMode = true;
  expected.failedArchiveAfterDays = 1;
  expected.failedDeleteAfterDays = 7;
  reread.load();
  EXPECT_EQ(reread.current(), expected);
}

TEST_F(OfflineSettingsTest, AFailedWritePassesItsErrorOnWithTheNewSettingsCurrent) {
  // With the boxes closed the write can't succeed. The setter hands back the error text but keeps
  // the new value in memory, so the setting applies for now although it was not stored.
  kit::BoxStore::instance().closeAll();
  const std::optional<QString> error = m_service.setSlowInternet(true);
  EXPECT_TRUE(error && !error->isEmpty());
  EXPECT_TRUE(m_service.current().slowInternetMode);
  m_service.load();  // the box is closed: ignored
  EXPECT_TRUE(m_service.current().slowInternetMode);
}

class SyncCleanupTest : public OfflineSettingsTest {
 protected:
  // Backdates the entry by its age and takes the school from the last letter of the id. The ids
  // spell out status, age and school, which makes the lists expected below readable.
  void put(const QString& id, SyncRecordStatus status, std::chrono::hours age) {
    SyncQueueEntry e;
    e.id = id;
    e.schoolId = id.endsWith("b") ? "school_b" : "school_a";
    e.entityType = SyncEntityType::attendance;
    e.entityId = id;
    e.payloadJson = "x";
    e.status = status;
    e.createdAt = kit::LocalDateTime::now() - age;
    await(m_dao.insert(e));
  }

  // Each row's id and whether it is archived, in id order.
  QStringList rows() {
    QStringList out;
    for (const QVariantList& row :
         m_db().rows("SELECT id, archived_at IS NOT NULL FROM sync_queue ORDER BY id")) {
      // An archived row gets a star: "failed-25h-a*" is archived, "failed-23h-a" is not.
      out << row[0].toString() + (row[1].toBool() ? "*" : "");
    }
    return out;
  }

  kit::sql::Database& m_db() { return *await(m_holder.database()); }

  AppDatabase m_holder{lumora::test::freshDir("sync-cleanup") + "/tessaro.db"};
  SyncQueueDao m_dao{m_holder};
  // Built with the fixture's m_service, so limits set through it in a test apply to the next
  // clean-up.
  SyncCleanupService m_cleanup{m_holder, m_service};
};

TEST_F(SyncCleanupTest, ArchivesOldFailedEntriesOfEverySchoolAndDeletesThemAfterTheirDays) {
  ASSERT_EQ(m_service.setFailedArchiveAfterDays(1), std::nullopt);
  ASSERT_EQ(m_service.setFailedDeleteAfterDays(7), std::nullopt);
  put("failed-25h-a", SyncRecordStatus::failed, 25h);
  put("failed-25h-b", SyncRecordStatus::failed, 25h);
  put("failed-23h-a", SyncRecordStatus::failed, 23h);
  put("pending-9d-a", SyncRecordStatus::pending, 9 * 24h);
  put("running-9d-a", SyncRecordStatus::running, 9 * 24h);
  put("synced-9d-a", SyncRecordStatus::synced, 9 * 24h);
  put("approval-9d-a", SyncRecordStatus::needsApproval, 9 * 24h);

  lumora::test::LogCapture log(AppLogger::instance());
  await(m_cleanup.archiveAndPurge());
  // With a limit of one day, the failed entries of 25 hours are archived for both schools and the
  // one of 23 hours is left. The other statuses stay untouched even at nine days.
  EXPECT_EQ(rows(), QStringList({"approval-9d-a", "failed-23h-a", "failed-25h-a*", "failed-25h-b*",
                                 "pending-9d-a", "running-9d-a", "synced-9d-a"}));
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[SyncCleanup] Archived 2 failed sync entries older than 1d"));
  // Deletion needs an earlier archiving, and these two were archived only in this run.
  EXPECT_FALSE(log.contains("Deleted"));

  m_clock.clock.advance(7 * 24h);  // exactly seven days after archiving: kept
  await(m_cleanup.archiveAndPurge());
  // The entry of 23 hours has passed the one-day limit by now and is archived in this run. Its own
  // seven days start here, so it outlasts the deletion below.
  EXPECT_EQ(rows(), QStringList({"approval-9d-a", "failed-23h-a*", "failed-25h-a*", "failed-25h-b*",
                                 "pending-9d-a", "running-9d-a", "synced-9d-a"}));

  // One millisecond takes the first two past seven days since archiving, which shows that the
  // limit itself is still kept.
  m_clock.clock.advance(1ms);
  await(m_cleanup.archiveAndPurge());
  EXPECT_EQ(rows(),
            QStringList({"approval-9d-a", "failed-23h-a*", "pending-9d-a", "running-9d-a", "synced-9d-a"}));
  EXPECT_TRUE(log.has(kit::LogLevel::Info, "[SyncCleanup] Deleted 2 archived sync entries older than 7d"));
}

TEST_F(SyncCleanupTest, ACleanUpWithNothingToDoLogsNothing) {
  put("failed-2d-a", SyncRecordStatus::failed, 48h);  // younger than the default 30 days
  lumora::test::LogCapture log(AppLogger::instance());
  await(m_cleanup.archiveAndPurge());
  // Runs that change nothing leave no line with a count of 0 in the log.
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(rows(), QStringList({"failed-2d-a"}));
}

TEST_F(SyncCleanupTest, ADatabaseFailureIsLoggedNotRaised) {
  // The function that opens the database throws, so the failure comes up inside the clean-up, on
  // its first use of the database.
  AppDatabase broken([]() -> std::unique_ptr<kit::sql::Database> { throw std::runtime_error("disk gone"); });
  SyncCleanupService cleanup(broken, m_service);
  lumora::test::LogCapture log(AppLogger::instance());
  // The caller is not told of the failure by an exception; the single error entry checked below is
  // the only trace.
  EXPECT_NO_THROW(await(cleanup.archiveAndPurge()));
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].level, kit::LogLevel::Error);
  EXPECT_TRUE(log.entries[0].message.startsWith("[SyncCleanup] Failed queue cleanup failed"));
  EXPECT_TRUE(log.entries[0].error.contains("disk gone"));
}

}  // namespace
