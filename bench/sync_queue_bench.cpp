// The sync queue at the size of a busy group of schools: 10,000 rows over five schools, most of them
// pending. The two queries every sync run and the sync banner make: dueForRetry of one school
// (budget < 25 ms) and counts of every school (budget < 10 ms).
#include "core/database/sqlite/app_database.h"
#include "core/offline/dao/sync_queue_dao.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <type_traits>

using bench::application;
using bench::run;

namespace {

struct Queue {
  QTemporaryDir dir;
  AppDatabase holder{dir.filePath("tessaro.db")};
  SyncQueueDao dao{holder};

  Queue() {
    kit::sql::Database& db = *run(holder.database());
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    const SyncRecordStatus statuses[] = {SyncRecordStatus::pending, SyncRecordStatus::pending,
                                         SyncRecordStatus::pending, SyncRecordStatus::synced,
                                         SyncRecordStatus::failed};
    db.transaction([&] {
      for (int i = 0; i < 10'000; ++i) {
        SyncQueueEntry e;
        e.id = QStringLiteral("q%1").arg(i, 5, 10, QLatin1Char('0'));
        e.schoolId = QStringLiteral("school_%1").arg(i % 5);
        e.entityType = static_cast<SyncEntityType>(i % 10);
        e.entityId = QStringLiteral("entity-%1").arg(i);
        e.operation = SyncOperation::update;
        e.payloadJson = QString(200, QLatin1Char('x'));
        e.status = statuses[(i / 5) % 5];
        e.createdAt = now - std::chrono::seconds((i * 7919) % 86'400);
        if (i % 7 == 0) e.nextRetryAt = now + std::chrono::minutes(i % 2 ? 5 : -5);
        e.priority = static_cast<SyncPriority>(1 + i % 4);
        e.checksum = QString(64, QLatin1Char('a'));
        run(dao.insert(e));
      }
    });
  }
};

Queue& queue() {
  application();
  static Queue q;
  return q;
}

void BM_DueForRetryOfOneSchool(benchmark::State& state) {
  Queue& q = queue();
  std::size_t rows = 0;
  for (auto _ : state) rows = run(q.dao.dueForRetry(QStringLiteral("school_2"))).size();
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DueForRetryOfOneSchool)->Unit(benchmark::kMillisecond);

void BM_CountsOfEverySchool(benchmark::State& state) {
  Queue& q = queue();
  for (auto _ : state) benchmark::DoNotOptimize(run(q.dao.counts()));
}
BENCHMARK(BM_CountsOfEverySchool)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
