/*
 * Runs the sync queue DAO against a real SQLite database under a fake clock, so retry times,
 * archive ages and sort order can be checked to the millisecond. Rows normally enter through the
 * DAO's insert and come back through its due queries. Raw SQL on the same database sets up rows
 * that the entry type cannot express and reads columns directly. Time moves when a test advances
 * the clock, so two calls to now() without an advance between them give equal values, and many
 * expectations depend on that.
 */
#include "core/database/sqlite/app_database.h"
#include "core/logging/app_logger.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "kit/clock.h"
#include "support/log_capture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lumora::test::await;

// The member order matters: the clock is built first and destroyed last, so the database and the
// DAO live entirely under fake time. The DAO is built from the holder and therefore has to come
// after it.
class SyncQueueDaoTest : public ::testing::Test {
 protected:
  kit::LocalDateTime now() const { return kit::LocalDateTime::now(); }

  // The text fields derive from the id, so a test can work out what a row holds: id "q" gives
  // entity "entity-q", payload "payload-q" and checksum "sum-q". Fields not set here, such as
  // priority and nextRetryAt, keep the struct's defaults until a test changes them.
  SyncQueueEntry entry(const QString& id, SyncRecordStatus status = SyncRecordStatus::pending,
                       const QString& school = "s1") {
    SyncQueueEntry e;
    e.id = id;
    e.schoolId = school;
    e.entityType = SyncEntityType::attendance;
    e.entityId = "entity-" + id;
    e.operation = SyncOperation::create;
    e.payloadJson = "payload-" + id;
    e.status = status;
    e.createdAt = now();
    e.checksum = "sum-" + id;
    return e;
  }

  void put(const SyncQueueEntry& e) { await(m_dao.insert(e)); }

  // Keeps the order in which the DAO returned the rows, so comparing with a list checks the
  // sorting as well as the selection.
  QStringList dueIds(const QString& school = "s1") {
    QStringList ids;
    for (const SyncQueueEntry& e : await(m_dao.dueForRetry(school))) ids << e.id;
    return ids;
  }

  // Opens the same database that the DAO uses, so raw statements see its writes and it sees
  // theirs.
  kit::sql::Database& db() { return *await(m_holder.database()); }

  kit::ScopedFakeClock m_clock;
  AppDatabase m_holder{lumora::test::freshDir("sync-queue-dao") + "/tessaro.db"};
  SyncQueueDao m_dao{m_holder};
};

TEST_F(SyncQueueDaoTest, DueRowsComeByPriorityThenAgeAndOnlyOnceTheirTimeHasCome) {
  struct Row {
    const char* id;
    SyncPriority priority;
    // Subtracted from now to give createdAt, so a larger age means an earlier row.
    std::chrono::hours age;
    // No value leaves the row without a retry time, which makes it due at once; a negative value
    // is a retry time already passed.
    std::optional<std::chrono::minutes> retryIn = std::nullopt;
    SyncRecordStatus status = SyncRecordStatus::pending;
    const char* school = "s1";
  };
  // The rows that must be left out for their school or status are critical and 9 hours old. If a
  // filter let one through, it would sort to the very front and break the expected list.
  const Row rows[] = {
      {"normal-3h", SyncPriority::normal, 3h},
      {"critical-1h-later", SyncPriority::critical, 1h, 10min},
      {"critical-2h", SyncPriority::critical, 2h},
      {"high-5h", SyncPriority::high, 5h},
      {"normal-4h", SyncPriority::normal, 4h},
      {"low-9h-retry-passed", SyncPriority::low, 9h, -5min},
      {"other-school", SyncPriority::critical, 9h, std::nullopt, SyncRecordStatus::pending, "s2"},
      {"failed", SyncPriority::critical, 9h, std::nullopt, SyncRecordStatus::failed},
      {"running", SyncPriority::critical, 9h, std::nullopt, SyncRecordStatus::running},
      {"synced", SyncPriority::critical, 9h, std::nullopt, SyncRecordStatus::synced},
      {"approval", SyncPriority::critical, 9h, std::nullopt, SyncRecordStatus::needsApproval},
  };
  for (const Row& r : rows) {
    SyncQueueEntry e = entry(r.id, r.status, r.school);
    e.priority = r.priority;
    e.createdAt = now() - r.age;
    if (r.retryIn) e.nextRetryAt = now() + *r.retryIn;
    put(e);
  }
  // Priority outranks age: low-9h-retry-passed is the oldest row here but comes last, while
  // normal-4h precedes normal-3h because it is older. critical-1h-later is absent because its
  // retry time is still 10 minutes ahead.
  EXPECT_EQ(dueIds(),
            QStringList({"critical-2h", "high-5h", "normal-4h", "normal-3h", "low-9h-retry-passed"}));
  // Stops one millisecond short of the retry time, where the row must still be held back.
  m_clock.clock.advance(10min - 1ms);
  EXPECT_FALSE(dueIds().contains("critical-1h-later"));
  // Now the clock equals the retry time exactly, and that already counts as due. The row takes its
  // place by creation time, behind critical-2h and ahead of the high row.
  m_clock.clock.advance(1ms);
  EXPECT_EQ(dueIds(), QStringList({"critical-2h", "critical-1h-later", "high-5h", "normal-4h", "normal-3h",
                                   "low-9h-retry-passed"}));
  // A run reads only its batch: the first rows of the same order.
  QStringList firstThree;
  // The limit has to cut after sorting; cutting first could drop a critical row in favour of one
  // that was merely inserted earlier.
  for (const SyncQueueEntry& e : await(m_dao.dueForRetry("s1", SyncQueueDao::Payloads::left, 3))) firstThree << e.id;
  EXPECT_EQ(firstThree, QStringList({"critical-2h", "critical-1h-later", "high-5h"}));
  EXPECT_EQ(dueIds("s2"), QStringList{"other-school"});
  EXPECT_EQ(await(m_dao.dueForRetry("s1")).front(), [&] {
    SyncQueueEntry e = entry("critical-2h");
    e.priority = SyncPriority::critical;
    // The row was stamped before the clock moved by 10min - 1ms and then 1ms, so those 10 minutes
    // are subtracted along with its age of 2 hours.
    e.createdAt = now() - 10min - 2h;
    return e;
  }()) << "every column reads back";
}

TEST_F(SyncQueueDaoTest, OnlyPendingAndRunningRowsAreDuplicates) {
  struct Case {
    SyncRecordStatus status;
    bool duplicate;
  };
  const Case cases[] = {{SyncRecordStatus::pending, true},
                        {SyncRecordStatus::running, true},
                        {SyncRecordStatus::synced, false},
                        {SyncRecordStatus::failed, false},
                        {SyncRecordStatus::needsApproval, false}};
  for (const Case& c : cases) {
    // Each status gets its own id, and with it its own checksum and entity id, so a pending row
    // from an earlier case cannot make a later one look like a duplicate.
    const QString id = "dup-" + syncCode(c.status);
    put(entry(id, c.status));
    EXPECT_EQ(await(m_dao.hasPendingDuplicate("sum-" + id, "entity-" + id, "attendance")), c.duplicate)
        << id.toStdString();
  }
  // One matching pending row serves as the baseline. The three false results below each change a
  // single argument, which shows that checksum, entity id and entity type must all agree.
  put(entry("mine"));
  EXPECT_TRUE(await(m_dao.hasPendingDuplicate("sum-mine", "entity-mine", "attendance")));
  EXPECT_FALSE(await(m_dao.hasPendingDuplicate("sum-other", "entity-mine", "attendance")));
  EXPECT_FALSE(await(m_dao.hasPendingDuplicate("sum-mine", "entity-other", "attendance")));
  EXPECT_FALSE(await(m_dao.hasPendingDuplicate("sum-mine", "entity-mine", "student")));
}

TEST_F(SyncQueueDaoTest, AStatusChangeSetsOnlyWhatItIsGivenAndInsertReplacesById) {
  put(entry("q"));
  await(m_dao.updateStatus("q", SyncRecordStatus::pending,
                           {.retryCount = 2, .lastError = "timeout", .nextRetryAt = now() + 4min}));
  // This call passes just syncedAt. The retry count, error text and retry time from the previous
  // call must survive, so an unset field means "leave the column alone" and not "write null".
  await(m_dao.updateStatus("q", SyncRecordStatus::synced, {.syncedAt = now() + 5min}));
  const QVariantList row = db().rows(
      "SELECT status, retry_count, last_error, synced_at, next_retry_at FROM sync_queue WHERE id = 'q'")[0];
  EXPECT_EQ(row[0].toString(), "synced");
  EXPECT_EQ(row[1].toInt(), 2);
  EXPECT_EQ(row[2].toString(), "timeout") << "a success keeps the last failure's text";
  EXPECT_EQ(row[3].toString(), (now() + 5min).toIso8601());
  EXPECT_EQ(row[4].toString(), (now() + 4min).toIso8601());

  // The stored row is synced, with a retry time 4 minutes ahead. Inserting the same id must
  // replace the status and retry time too, otherwise the row would not be due again below.
  SyncQueueEntry again = entry("q");
  again.payloadJson = "second";
  put(again);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM sync_queue")->toInt(), 1);
  EXPECT_EQ(dueIds(), QStringList{"q"});
  EXPECT_EQ(await(m_dao.dueForRetry("s1")).front().payloadJson, "second");
}

TEST_F(SyncQueueDaoTest, CountsGoByStatusIncludingArchivedRows) {
  put(entry("p1"));
  put(entry("p2"));
  put(entry("r", SyncRecordStatus::running));
  put(entry("f", SyncRecordStatus::failed));
  put(entry("n", SyncRecordStatus::needsApproval));
  put(entry("s-other", SyncRecordStatus::synced, "s2"));
  put(entry("p-other", SyncRecordStatus::pending, "s2"));
  SyncQueueEntry archived = entry("f-archived", SyncRecordStatus::failed);
  archived.archivedAt = now();
  put(archived);
  // No enum member encodes to this text, so it has to be written by SQL. Such a row falls into no
  // count at all, although decoding an unknown status elsewhere yields pending.
  db().exec("UPDATE sync_queue SET status = 'mystery' WHERE id = 'p2'");
  // Pending is 1 because p2 now has the unknown status; failed is 2 because f-archived is counted
  // together with f.
  EXPECT_EQ(await(m_dao.counts("s1")),
            (SyncCounts{.pending = 1, .running = 1, .failed = 2, .needsApproval = 1}));
  // Without a school the counts span all of them, so s2 adds its synced row and a second pending
  // one.
  EXPECT_EQ(await(m_dao.counts()),
            (SyncCounts{.synced = 1, .pending = 2, .running = 1, .failed = 2, .needsApproval = 1}));
  EXPECT_EQ(await(m_dao.counts("nobody")), SyncCounts{});
}

TEST_F(SyncQueueDaoTest, FailedRowsAreArchivedByTheirAgeOnceAndDeletedByTheArchiveTime) {
  SyncQueueEntry old = entry("failed-31d", SyncRecordStatus::failed);
  old.createdAt = now() - 31 * 24h;
  old.nextRetryAt = now() - 24h;  // its last attempt failed only yesterday
  put(old);
  SyncQueueEntry young = entry("failed-29d", SyncRecordStatus::failed);
  young.createdAt = now() - 29 * 24h;
  put(young);
  SyncQueueEntry pending = entry("pending-40d");
  pending.createdAt = now() - 40 * 24h;
  put(pending);

  // With a limit of 30 days just failed-31d qualifies: failed-29d is too young, and pending-40d is
  // old enough but has not failed. The recent retry time of failed-31d does not postpone it, since
  // age runs from createdAt.
  EXPECT_EQ(await(m_dao.archiveOldFailed(30 * 24h)), 1);
  const QString archivedAt =
      db().scalar("SELECT archived_at FROM sync_queue WHERE id = 'failed-31d'")->toString();
  EXPECT_EQ(archivedAt, now().toIso8601());
  // Moves failed-29d past the limit. The result of 1 below also shows that a row already archived
  // is not archived again; otherwise it would be 2.
  m_clock.clock.advance(2 * 24h);
  EXPECT_EQ(await(m_dao.archiveOldFailed(30 * 24h)), 1) << "failed-29d is 31 days old now";
  // failed-31d keeps its first archive time.
  EXPECT_EQ(db().scalar("SELECT archived_at FROM sync_queue WHERE id = 'failed-31d'")->toString(),
            archivedAt);
  EXPECT_EQ(await(m_dao.counts()).failed, 2);

  // Deleting goes by the archive time, not the age of the row.
  EXPECT_EQ(await(m_dao.deleteArchived(24h)), 1);
  // This row was archived 2 days ago and exceeds the 24 hours. failed-29d is 31 days old but was
  // archived just now, so it stays until the clock moves on.
  EXPECT_FALSE(db().scalar("SELECT 1 FROM sync_queue WHERE id = 'failed-31d'").has_value());
  EXPECT_EQ(await(m_dao.deleteArchived(24h)), 0);
  // One millisecond beyond 24 hours puts the archive time of failed-29d clearly past the limit.
  m_clock.clock.advance(24h + 1ms);
  EXPECT_EQ(await(m_dao.deleteArchived(24h)), 1);
  EXPECT_EQ(db().rows("SELECT id FROM sync_queue").size(), 1u) << "the pending row is never archived";
}

TEST_F(SyncQueueDaoTest, AnUnreadableRowIsFailedWithItsReasonAndTheOthersStillCome) {
  // Has to exist before the first read, because the messages checked below are logged while the
  // bad rows are being read.
  lumora::test::LogCapture log(AppLogger::instance());
  SyncQueueEntry first = entry("good-1");
  first.priority = SyncPriority::critical;
  put(first);
  SyncQueueEntry last = entry("good-2");
  last.priority = SyncPriority::low;
  put(last);
  // Raw SQL is needed because an entry cannot hold an invalid time or a null id. Priority 2 sorts
  // these rows between the critical and the low good row, so a read that stopped at the first bad
  // row would lose good-2.
  const char* insert =
      "INSERT INTO sync_queue (id, school_id, entity_type, entity_id, operation, payload_json, created_at, "
      "priority, "
      "retry_count) VALUES (?, 's1', 'student', 'e', 'update', 'p', ?, 2, 3)";
  db().exec(insert, {"poison", "not a time"});
  db().exec(insert, {QVariant(), now().toIso8601()});  // SQLite lets a text key be null

  EXPECT_EQ(dueIds(), QStringList({"good-1", "good-2"}));
  // The rows are found by priority because a comparison with a null id matches nothing in SQL. The
  // ordering term is 0 for "poison" and 1 for the null id, which fixes the indexes used below.
  const auto failed = db().rows(
      "SELECT id, status, last_error, retry_count FROM sync_queue WHERE priority = 2 "
      "ORDER BY id IS NULL");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0][0].toString(), "poison");
  EXPECT_EQ(failed[0][2].toString(), "Unreadable queue row: created_at is not a date-time: \"not a time\"");
  EXPECT_EQ(failed[1][2].toString(), "Unreadable queue row: missing id");
  // Even the row without an id was marked failed, and the retry count stays at the inserted 3:
  // being unreadable does not count as another attempt.
  for (const QVariantList& row : failed) {
    EXPECT_EQ(row[1].toString(), "failed");
    EXPECT_EQ(row[3].toInt(), 3);
  }
  EXPECT_TRUE(log.contains("[SyncQueueDao] Unreadable queue row: created_at is not a date-time"));
  EXPECT_TRUE(log.contains("[SyncQueueDao] Unreadable queue row: missing id"));
  // The second read gives the same list with the bad rows already settled as failed.
  EXPECT_EQ(dueIds(), QStringList({"good-1", "good-2"}));
}

}  // namespace

namespace {

TEST_F(SyncQueueDaoTest, DueRowsOfOneKindComeFromEverySchool) {
  struct Row {
    const char* id;
    SyncEntityType type;
    const char* school;
    SyncRecordStatus status = SyncRecordStatus::pending;
    std::optional<std::chrono::minutes> retryIn = std::nullopt;
  };
  const Row rows[] = {
      {"school-own-id", SyncEntityType::school, "sch000002"},
      {"school-s1", SyncEntityType::school, "s1"},
      {"school-later", SyncEntityType::school, "sch000003", SyncRecordStatus::pending, 10min},
      {"school-synced", SyncEntityType::school, "sch000004", SyncRecordStatus::synced},
      {"attendance-s2", SyncEntityType::attendance, "s2"},
  };
  // The clock moves on after each insert so that createdAt differs and the expected order is well
  // defined. The 5ms in total stay far below the 10 minutes that school-later has to wait.
  for (const Row& r : rows) {
    SyncQueueEntry e = entry(r.id, r.status, r.school);
    e.entityType = r.type;
    if (r.retryIn) e.nextRetryAt = now() + *r.retryIn;
    put(e);
    m_clock.clock.advance(1ms);
  }
  QStringList ids;
  // The kind is passed as its stored code, not as an enum member, and rows from different schools
  // share one list.
  for (const SyncQueueEntry& e : await(m_dao.dueOfKindInEverySchool("school"))) ids << e.id;
  EXPECT_EQ(ids, QStringList({"school-own-id", "school-s1"}));
}

TEST_F(SyncQueueDaoTest, DueRowsReadWithoutPayloadsAreTheSameRowsAndEachPayloadIsReadByItsId) {
  for (const char* id : {"a", "b", "c"}) {
    put(entry(id));
    m_clock.clock.advance(1ms);
  }
  // Belongs to another school, so it must not appear among the rows of s1, yet it gives the query
  // by kind below something to return.
  SyncQueueEntry school = entry("school-new", SyncRecordStatus::pending, "sch000009");
  school.entityType = SyncEntityType::school;
  put(school);
  // Takes its argument by value, so clearing the payloads changes a copy. Comparing with the light
  // read then covers every other field and the order.
  const auto withoutPayloads = [](std::vector<SyncQueueEntry> entries) {
    for (SyncQueueEntry& e : entries) e.payloadJson.clear();
    return entries;
  };
  const std::vector<SyncQueueEntry> light = await(m_dao.dueForRetry("s1", SyncQueueDao::Payloads::left));
  EXPECT_EQ(light, withoutPayloads(await(m_dao.dueForRetry("s1"))));
  // Stops here on a wrong size, because two empty lists would compare equal and the loop below
  // would check nothing.
  ASSERT_EQ(light.size(), 3u);
  for (const SyncQueueEntry& e : light) {
    EXPECT_TRUE(e.payloadJson.isEmpty());
    EXPECT_EQ(await(m_dao.payloadOf(e.id)), "payload-" + e.id);
  }
  EXPECT_EQ(await(m_dao.dueOfKindInEverySchool("school", SyncQueueDao::Payloads::left)),
            withoutPayloads(await(m_dao.dueOfKindInEverySchool("school"))));
  // An id that is not in the table throws, so a caller cannot mistake a vanished row for one with
  // no payload.
  EXPECT_THROW(await(m_dao.payloadOf("gone")), std::runtime_error);
}

TEST_F(SyncQueueDaoTest, ARowIsClaimedOnceAndOnlyWhilePending) {
  for (const SyncRecordStatus status : {SyncRecordStatus::pending, SyncRecordStatus::failed,
                                        SyncRecordStatus::synced, SyncRecordStatus::needsApproval}) {
    put(entry("e-" + syncCode(status), status));
  }
  // A claim moves the row from pending to running and reports whether it did. The second call
  // finds it running and gets false, so of two runs wanting the same row just one sends it.
  EXPECT_TRUE(await(m_dao.claim("e-pending")));
  EXPECT_FALSE(await(m_dao.claim("e-pending")));  // a second run finds it taken
  EXPECT_EQ(db().rows("SELECT status FROM sync_queue WHERE id = 'e-pending'").at(0).at(0).toString(),
            "running");
  // "e-missing" was never inserted: claiming an absent row gives false, like a settled one, and
  // does not throw.
  for (const char* settled : {"e-failed", "e-synced", "e-needs_approval", "e-missing"}) {
    EXPECT_FALSE(await(m_dao.claim(settled))) << settled;
  }
  // A refused claim must leave the stored status as it was.
  EXPECT_EQ(db().rows("SELECT status FROM sync_queue WHERE id = 'e-failed'").at(0).at(0).toString(),
            "failed");
}

}  // namespace
