// The encrypted sync queue at the size of a busy school day: 1,000 enqueues of 2 KB payloads with the
// file-backed secure store, whose key is read again for every payload (budget < 2 s for the 1,000),
// and the sync run's read-back of 1,000 entries: decryption, parsing and the checksum check
// (budget < 1 s for the 1,000).
#include "core/database/sqlite/app_database.h"
#include "core/security/secure_settings_service.h"
#include "core/sync/offline_settings_service.h"
#include "core/sync/sync_payload_crypto.h"
#include "core/sync/sync_queue_service.h"
#include "kit/secure_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "sync/attendance_register.h"
#include "sync/queue_installation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

using bench::application;
using bench::run;

namespace {

constexpr int kEntries = 1'000;

struct Installation : bench::QueueInstallation {
  void enqueueRegisters(int count) {
    for (int n = 0; n < count; ++n) {
      // A register per class and day: each entity once, as a school's day of attendance.
      const QString id = run(queue.enqueue(QStringLiteral("class_%1").arg(n), SyncEntityType::attendance,
                                           SyncOperation::update, bench::attendanceRegister(n), QStringLiteral("school_001")));
      if (id.isEmpty()) throw std::logic_error("a fresh payload was taken for a duplicate");
    }
  }
};

void BM_EnqueueThousandPayloads(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto installation = std::make_unique<Installation>();
    state.ResumeTiming();
    installation->enqueueRegisters(kEntries);
    state.PauseTiming();
    installation.reset();
    state.ResumeTiming();
  }
  state.counters["payload_bytes"] =
      static_cast<double>(SyncQueueService::payloadJson(bench::attendanceRegister(0)).toUtf8().size());
}
BENCHMARK(BM_EnqueueThousandPayloads)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecryptAndCheckThousandEntries(benchmark::State& state) {
  Installation installation;
  installation.enqueueRegisters(kEntries);
  const std::vector<SyncQueueEntry> due = run(installation.queue.dueForRetry(QStringLiteral("school_001")));
  if (due.size() != static_cast<std::size_t>(kEntries)) throw std::logic_error("entries missing");
  for (auto _ : state) {
    for (const SyncQueueEntry& e : due) {
      const kit::OrderedMap map = run(installation.queue.decryptedPayload(e));
      if (!SyncQueueService::checksumValid(e, SyncQueueService::payloadJson(map))) {
        throw std::logic_error("checksum mismatch");
      }
    }
  }
}
BENCHMARK(BM_DecryptAndCheckThousandEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
