// The sync queue as it fills: a school that stays offline for weeks queues 10,000 records of about
// 2 KB. Goals: an enqueue into a queue of 10,000 rows within 1.5 times one into an empty queue
// ("ratio_median" of BM_EnqueueAsTheQueueFills), and a sync run's read of its due list at 10,000
// rows under 10 ms (BM_DueListOfARunAtTenThousandRows, the run's first batch); the whole due list of
// 10,000 rows is read beside the boxed read it replaced (BM_DueListBesideTheBoxedRead).
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_payload_crypto.h"
#include "core/sync/sync_queue_service.h"
#include "kit/digest.h"
#include "kit/secure_store.h"
#include "kit/sqlite.h"

#include <QTemporaryDir>

#include "bench_support.h"
#include "sync/attendance_register.h"
#include "sync/queue_installation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using bench::application;
using bench::run;

namespace {

constexpr int kFullQueue = 10'000;
constexpr int kEnqueuesPerTurn = 50;

struct Installation : bench::QueueInstallation {
  SyncQueueDao dao{holder};
  int next = 0;

  explicit Installation(int rows) {
    kit::sql::Database& db = *run(holder.database());
    // Rows as enqueue writes them (an encrypted register, its checksum), put in one transaction:
    // enqueueing them one by one is what is measured.
    const QString sealed = run(crypto.encrypt(SyncQueueService::payloadJson(bench::attendanceRegister(0))));
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    db.transaction([&] {
      for (int i = 0; i < rows; ++i) {
        SyncQueueEntry e;
        e.id = QStringLiteral("filled-%1").arg(i);
        e.schoolId = QStringLiteral("school_001");
        e.entityType = i % 3 ? SyncEntityType::attendance : SyncEntityType::student;
        e.entityId = QStringLiteral("entity-%1").arg(i);
        e.operation = SyncOperation::update;
        e.payloadJson = sealed;
        e.createdAt = now - std::chrono::seconds(rows - i);
        e.priority = SyncQueueService::priorityFor(e.entityType);
        e.checksum = kit::sha256Hex(e.id.toUtf8());
        run(dao.insert(e));
      }
    });
  }

  void enqueue(int count) {
    for (int i = 0; i < count; ++i, ++next) {
      const QString id = run(queue.enqueue(QStringLiteral("class_%1").arg(next), SyncEntityType::attendance,
                                           SyncOperation::update, bench::attendanceRegister(next), QStringLiteral("school_001")));
      if (id.isEmpty()) throw std::logic_error("a fresh payload was taken for a duplicate");
    }
  }
};

// Turns of enqueues into an empty queue and into a full one, side by side; times are per enqueue.
void BM_EnqueueAsTheQueueFills(benchmark::State& state) {
  Installation empty(0);
  Installation full(kFullQueue);
  empty.enqueue(5);  // the queue key is made by the first enqueue
  full.enqueue(5);
  bench::SideBySide pairs;
  for (auto _ : state) {
    const double fullMs = bench::millisecondsOf([&] { full.enqueue(kEnqueuesPerTurn); });
    const double emptyMs = bench::millisecondsOf([&] { empty.enqueue(kEnqueuesPerTurn); });
    pairs.add(fullMs / kEnqueuesPerTurn, emptyMs / kEnqueuesPerTurn);
    state.SetIterationTime(fullMs / 1000 / kEnqueuesPerTurn);
  }
  pairs.report(state, "empty_queue");
}
BENCHMARK(BM_EnqueueAsTheQueueFills)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// What a sync run reads before it sends its batch: the first batch of the school's due entries and of
// the due school creations of every school, without their payloads (read only for the entries sent).
void BM_DueListOfARunAtTenThousandRows(benchmark::State& state) {
  Installation full(kFullQueue);
  const int batch = FirestoreSyncService::kBatchSize;
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<SyncQueueEntry> due =
        run(full.queue.dueForRetry(QStringLiteral("school_001"), SyncQueueDao::Payloads::left, batch));
    const std::vector<SyncQueueEntry> schools =
        run(full.queue.dueSchoolEntries(SyncQueueDao::Payloads::left, batch));
    rows = due.size() + schools.size();
  }
  if (rows != static_cast<std::size_t>(batch)) state.SkipWithError("due rows missing");
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DueListOfARunAtTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same two lists read as the queue read them before (the yardstick "boxed_read"): the statement
// prepared on every call, each column boxed in a QVariant, the entry made from the boxed values, and
// each time converted through the time zone on its own.
std::size_t boxedDueRows(kit::sql::Database& db, const QString& condition, const QString& argument) {
  QStringList columns = SyncQueueEntry::columns();
  const qsizetype payloadPlace = columns.indexOf(QStringLiteral("payload_json"));
  columns.removeAll(QStringLiteral("payload_json"));
  const QString sql = QStringLiteral(
                          "SELECT rowid, %1 FROM sync_queue WHERE status = 'pending'"
                          " AND (next_retry_at IS NULL OR next_retry_at <= ?) AND %2 ORDER "
                          "BY priority ASC, created_at ASC")
                          .arg(columns.join(QStringLiteral(", ")), condition);
  kit::sql::Statement rows(db, sql);
  rows.bindAll({kit::LocalDateTime::now().toIso8601(), argument});
  const kit::sql::HeldConnection held(db);
  std::vector<SyncQueueEntry> due;
  QVariantList row;
  const QVariant noPayload(QStringLiteral(""));
  while (rows.step()) {
    row.clear();
    for (qsizetype place = 0, at = 1; place <= columns.size(); ++place) {
      row << (place == payloadPlace ? noPayload : rows.value(static_cast<int>(at++)));
    }
    due.push_back(SyncQueueEntry::fromValues(row));
  }
  return due.size();
}

// The run's due list beside the boxed read of the same rows, alternated; times are per list pair.
void BM_DueListBesideTheBoxedRead(benchmark::State& state) {
  Installation full(kFullQueue);
  kit::sql::Database& db = *run(full.holder.database());
  bench::SideBySide pairs;
  std::size_t rows = 0;
  for (auto _ : state) {
    const double oursMs = bench::millisecondsOf([&] {
      const std::vector<SyncQueueEntry> due =
          run(full.queue.dueForRetry(QStringLiteral("school_001"), SyncQueueDao::Payloads::left));
      const std::vector<SyncQueueEntry> schools = run(full.queue.dueSchoolEntries(SyncQueueDao::Payloads::left));
      rows = due.size() + schools.size();
    });
    std::size_t boxed = 0;
    const double boxedMs = bench::millisecondsOf([&] {
      boxed = boxedDueRows(db, QStringLiteral("school_id = ?"), QStringLiteral("school_001")) +
              boxedDueRows(db, QStringLiteral("entity_type = ?"), syncCode(SyncEntityType::school));
    });
    if (boxed != rows) state.SkipWithError("the two reads disagree");
    pairs.add(oursMs, boxedMs);
    state.SetIterationTime(oursMs / 1000);
  }
  if (rows != static_cast<std::size_t>(kFullQueue)) state.SkipWithError("due rows missing");
  pairs.report(state, "boxed_read");
}
BENCHMARK(BM_DueListBesideTheBoxedRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

}  // namespace

BENCHMARK_MAIN();
