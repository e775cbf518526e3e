// The sync queue as it fills: a school that stays offline for weeks queues 10,000 records of about
// 2 KB. Goals: an enqueue into a queue of 10,000 rows within 1.5 times one into an empty queue
// ("ratio_median" of BM_EnqueueAsTheQueueFills), and a sync run's read of its due list at 10,000
// rows under 30 ms (BM_DueListOfARunAtTenThousandRows).
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/sync_queue_dao.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_payload_crypto.h"
#include "core/sync/sync_queue_service.h"
#include "kit/digest.h"
#include "kit/secure_store.h"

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

// What a sync run reads before it sends its batch: the school's due entries and the due school
// creations of every school, without their payloads (read only for the entries sent).
void BM_DueListOfARunAtTenThousandRows(benchmark::State& state) {
  Installation full(kFullQueue);
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<SyncQueueEntry> due =
        run(full.queue.dueForRetry(QStringLiteral("school_001"), SyncQueueDao::Payloads::left));
    const std::vector<SyncQueueEntry> schools = run(full.queue.dueSchoolEntries(SyncQueueDao::Payloads::left));
    rows = due.size() + schools.size();
  }
  if (rows != static_cast<std::size_t>(kFullQueue)) state.SkipWithError("due rows missing");
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DueListOfARunAtTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
