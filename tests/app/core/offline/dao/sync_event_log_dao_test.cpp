/*
 * Checks that logged sync events are stored with their generated fields, and that the summary
 * counts them by type over a sliding one-day window. Events go in through log, or as raw SQL where
 * a test needs type codes of its own. Both the stored times and the window follow the fake clock,
 * which tests advance by hand.
 */
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/sync_event_log_dao.h"
#include "kit/clock.h"
#include "kit/provider.h"
#include "support/test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lumora::test::await;

class SyncEventLogDaoTest : public ::testing::Test {
 protected:
  kit::sql::Database& db() { return *await(m_holder->database()); }

  // Comes before the other members so that they are built under the fake clock. The container then
  // needs m_holder, and m_dao refers to an object read from the container.
  kit::ScopedFakeClock m_clock;
  std::shared_ptr<AppDatabase> m_holder =
      std::make_shared<AppDatabase>(lumora::test::freshDir("sync-event-log") + "/tessaro.db");
  kit::ProviderContainer m_container{{appDatabaseProvider.overrideWithValue(m_holder)}};
  SyncEventLogDao& m_dao = m_container.read(syncEventLogDaoProvider);
};

TEST_F(SyncEventLogDaoTest, AnEventIsStoredWithAFreshIdAndTheCurrentTime) {
  await(m_dao.log("legacy_attendance", SyncEventType::success, "s1",
                  {.durationMs = 42, .message = "3 records"}));
  await(m_dao.log("student", SyncEventType::retry, "s1", {.entityId = "st-9"}));
  // Both events share one timestamp and their ids are random, so the type decides the order: the
  // success row comes first, the retry row second.
  const auto rows = db().rows(
      "SELECT id, school_id, entity_type, entity_id, event_type, message, duration_ms, created_at FROM "
      "sync_event_log "
      "ORDER BY event_type DESC");
  ASSERT_EQ(rows.size(), 2u);
  // The fixed 4 is the UUID version digit, and [89ab] holds the variant bits.
  const QRegularExpression uuid4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  EXPECT_TRUE(uuid4.match(rows[0][0].toString()).hasMatch()) << rows[0][0].toString().toStdString();
  EXPECT_NE(rows[0][0], rows[1][0]);
  EXPECT_EQ(rows[0][2].toString(), "legacy_attendance");
  // Details left out of the log call are stored as NULL, not as empty text or zero.
  EXPECT_TRUE(rows[0][3].isNull());
  EXPECT_EQ(rows[0][4].toString(), "success");
  EXPECT_EQ(rows[0][5].toString(), "3 records");
  EXPECT_EQ(rows[0][6].toLongLong(), 42);
  EXPECT_EQ(rows[0][7].toString(), kit::LocalDateTime::now().toIso8601());
  EXPECT_EQ(rows[1][3].toString(), "st-9");
  EXPECT_TRUE(rows[1][5].isNull() && rows[1][6].isNull());
}

TEST_F(SyncEventLogDaoTest, TheSummaryCountsTheLastDayByTypeAndSchool) {
  EXPECT_TRUE(await(m_dao.summary()).empty());
  await(m_dao.log("a", SyncEventType::start, "s1"));  // exactly one day old at the first summary
  m_clock.clock.advance(24h);
  await(m_dao.log("a", SyncEventType::start, "s1"));
  await(m_dao.log("a", SyncEventType::success, "s1"));
  await(m_dao.log("a", SyncEventType::failure, "s2"));
  using Summary = std::map<SyncEventType, int>;
  // The window includes its lower edge: the event exactly 24 hours old still counts, giving two
  // starts.
  EXPECT_EQ(await(m_dao.summary("s1")), (Summary{{SyncEventType::start, 2}, {SyncEventType::success, 1}}));
  EXPECT_EQ(await(m_dao.summary("s2")), (Summary{{SyncEventType::failure, 1}}));
  // One millisecond more pushes the first event out, so starts drop from 2 to 1. Without a school
  // the counts span s1 and s2.
  m_clock.clock.advance(1ms);
  EXPECT_EQ(await(m_dao.summary()),
            (Summary{{SyncEventType::start, 1}, {SyncEventType::success, 1}, {SyncEventType::failure, 1}}));
  // Types without events get no zero entry, so an unknown school gives an empty map.
  EXPECT_TRUE(await(m_dao.summary("nobody")).empty());
}

TEST_F(SyncEventLogDaoTest, GroupsThatDecodeToOneMemberDoNotAddUp) {
  const QString now = kit::LocalDateTime::now().toIso8601();
  int n = 0;
  // "aaa" and "zzz" both decode to failure, making three groups of 2, 1 and 3 rows for one map
  // key. A later group overwrites an earlier one, so the result is 3 and not the sum 6.
  for (const auto& [code, count] : {std::pair{"aaa", 2}, std::pair{"failure", 1}, std::pair{"zzz", 3}}) {
    for (int i = 0; i < count; ++i) {
      db().exec("INSERT INTO sync_event_log (id, school_id, event_type, created_at) VALUES (?, 's1', ?, ?)",
                {QString::number(++n), code, now});
    }
  }
  // Groups come back in the order of their codes: "zzz" is read last.
  EXPECT_EQ(await(m_dao.summary("s1")), (std::map<SyncEventType, int>{{SyncEventType::failure, 3}}));
}

}  // namespace
