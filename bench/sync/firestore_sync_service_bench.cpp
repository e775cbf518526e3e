// One sync run at its full batch: 20 due queue entries of every kind that writes a document, half of them
// meeting a document that already exists (so the conflict rules and the day's attendance transaction
// run), against the embedded cloud, with the copy steps and the upload flush that every run makes.
// Budget: the run in under 1 s.
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "core/security/secure_store_provider.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/sync_queue_service.h"
#include "kit/box_store.h"
#include "kit/provider.h"
#include "kit/secure_store.h"
#include "kit/task_scope.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

using bench::application;
using bench::run;

namespace {

// Reports a connection on every query, so the run does not depend on the network of the machine.
// The change stream exists only to satisfy the interface: nothing here emits on it.
class OnlineNetwork final : public NetworkInfo {
 public:
  QCoro::Task<bool> isConnected() override { co_return true; }
  kit::BroadcastStream<InternetStatus>& onStatusChange() override { return m_changes; }

 private:
  kit::BroadcastStream<InternetStatus> m_changes;
};

// Pairs an entity type with the name of its collection under a school. The empty name of the
// school kind is never put into a path, since queueBatch places a school directly under
// "schools/".
struct Kind {
  SyncEntityType type;
  const char* collection;
};
const Kind kKinds[] = {{SyncEntityType::attendance, "attendance"},
                       {SyncEntityType::marks, "marks"},
                       {SyncEntityType::homework, "homework"},
                       {SyncEntityType::timetable, "timetable"},
                       {SyncEntityType::fee, "fees_local"},
                       {SyncEntityType::quiz, "quiz"},
                       {SyncEntityType::library, "library_transactions"},
                       {SyncEntityType::hostelAttendance, "hostel_attendance"},
                       {SyncEntityType::student, "students"},
                       {SyncEntityType::school, ""}};
// Twice the length of kKinds, so i % 10 in queueBatch visits each kind exactly two times. The
// benchmark also looks for this number in the result message, so the two must change together.
constexpr int kEntries = 20;

// Owns everything one benchmark needs, all on disk under one temporary folder. Members are
// destroyed in reverse order, so dir, declared first, removes the folder only after the container
// and the cloud that use it are gone.
struct Installation {
  QTemporaryDir dir;
  std::shared_ptr<cloud::CloudApp> cloud;
  std::unique_ptr<kit::ProviderContainer> container;
  // Goes into every entity id, so later batches do not repeat the ids of earlier ones.
  int round = 0;

  Installation() {
    application();
    kit::BoxStore::instance().init(dir.filePath(QStringLiteral("boxes")));
    for (const char* name : {"settings", "user", "ai_content", "offline_queue", "quiz_results"})
      kit::BoxStore::instance().openBox(QString::fromLatin1(name));
    cloud::CloudOptions options;
    options.backend = cloud::CloudOptions::Backend::Embedded;
    options.dataFolder = dir.filePath(QStringLiteral("cloud"));
    options.passwordHashIterations = 1000;
    options.printFirstAdminPassword = false;
    options.storagePort = 0;
    cloud = std::make_shared<cloud::CloudApp>(options);
    // The container takes these at construction, so services read from it get the embedded cloud,
    // a secure store in memory, a database in the temporary folder and the network that is always
    // online.
    std::vector<kit::Override> overrides;
    overrides.push_back(cloudAppProvider.overrideWithValue(cloud));
    overrides.push_back(secureStoreProvider.overrideWithValue(std::make_shared<kit::MemorySecureStore>()));
    overrides.push_back(appDatabaseProvider.overrideWithValue(
        std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("tessaro.db")))));
    overrides.push_back(networkInfoProvider.overrideWithValue(std::make_shared<OnlineNetwork>()));
    container = std::make_unique<kit::ProviderContainer>(std::move(overrides));
  }
  ~Installation() {
    // The clean-up check a run leaves behind ends before its services do.
    while (kit::TaskScope::runningInAnyScope() > 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The container goes before the boxes close, so its services are not left with closed boxes.
    // The box store is a process-wide instance, so it has to be closed explicitly.
    container.reset();
    kit::BoxStore::instance().closeAll();
  }

  // Two entries of each kind; the first of each pair finds its document there already.
  void queueBatch() {
    ++round;
    SyncQueueService& queue = container->read(syncQueueServiceProvider);
    cloud::Firestore& db = cloud->firestore();
    for (int i = 0; i < kEntries; ++i) {
      // Entries i and i + 10 share a kind: 3 and 13 are both timetables, and only 3 gets a
      // document beforehand.
      const Kind& kind = kKinds[i % 10];
      const QString id = QStringLiteral("e%1_%2").arg(round).arg(i);
      // The minute is i padded to two digits, so entry 7 is stamped 09:07. Every stamp from 09:00
      // to 09:19 is later than the 08:00 of the existing documents.
      const QString stamp = QStringLiteral("2026-05-01T09:%1:00.000").arg(i, 2, 10, QLatin1Char('0'));
      // Attendance is kept in one document per day, so its path ends in the date instead of the
      // entry's id and is the same in every round.
      const QString path =
          kind.type == SyncEntityType::school
              ? QStringLiteral("schools/") + id
              : QStringLiteral("schools/school_001/") + QLatin1String(kind.collection) + QLatin1Char('/') +
                    (kind.type == SyncEntityType::attendance ? QStringLiteral("2026-05-01") : id);
      if (i < 10) {
        // Differs from the payload in time, score (5 against 7) and records. For attendance this
        // set also puts the day's document back to a single Class_7 record before each round.
        run(db.doc(path).set(cloud::Map{
            {"updatedAt", QStringLiteral("2026-05-01T08:00:00.000")},
            {"score", 5},
            {"records", cloud::Array{cloud::Map{{"studentId", "s0"}, {"className", "Class_7"}}}}}));
      }
      QVariantList records;
      for (int s = 0; s < 40; ++s) {
        records << QVariant::fromValue(
            kit::OrderedMap{{QStringLiteral("studentId"), QStringLiteral("s%1").arg(s)},
                            {QStringLiteral("className"), QStringLiteral("Class_8")},
                            {QStringLiteral("status"), s % 6}});
      }
      const kit::OrderedMap payload{{QStringLiteral("date"), QStringLiteral("2026-05-01")},
                                    {QStringLiteral("name"), QStringLiteral("सुनीता शर्मा")},
                                    {QStringLiteral("score"), 7},
                                    {QStringLiteral("records"), records},
                                    {QStringLiteral("updatedAt"), stamp}};
      const QString entry =
          run(queue.enqueue(id, kind.type, SyncOperation::update, payload, QStringLiteral("school_001")));
      // An entry dropped as a duplicate would leave the batch short of 20, so the set-up stops
      // here instead of timing a smaller run.
      if (entry.isEmpty()) throw std::logic_error("an entry was taken for a duplicate");
    }
  }
};

// One installation serves all iterations, so the local database and the cloud keep what earlier
// rounds wrote. Filling the queue and checking the result happen with the clock paused, which
// leaves only syncAll in the measured time.
void BM_SyncRunOfTwentyMixedEntries(benchmark::State& state) {
  Installation installation;
  FirestoreSyncService& sync = installation.container->read(firestoreSyncServiceProvider);
  for (auto _ : state) {
    state.PauseTiming();
    installation.queueBatch();
    state.ResumeTiming();
    const SyncResult result = run(sync.syncAll(QStringLiteral("school_001"), std::nullopt));
    state.PauseTiming();
    // Every entry applied: "Synced 20 records", or its Hindi form.
    if (!result.success || !result.message.contains(QString::number(kEntries)))
      throw std::logic_error(result.message.toStdString());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SyncRunOfTwentyMixedEntries)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
