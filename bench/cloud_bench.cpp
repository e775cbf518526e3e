// Embedded document database at school size: 10,000 students written in batches, then the
// hot query of the people screens (equality filter + orderBy + limit 50). Budget: < 5 ms a query.
#include "cloud/cloud_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <functional>

using bench::application;

namespace {

// The app keeps its data in dir, so dir is declared first: members are destroyed in reverse order,
// which takes the app down before its folder is deleted.
struct School {
  QTemporaryDir dir;
  std::unique_ptr<cloud::CloudApp> app;

  School() {
    application();
    cloud::CloudOptions o;
    o.dataFolder = dir.path();
    o.storagePort = 0;
    o.printFirstAdminPassword = false;
    o.passwordHashIterations = 1000;
    app = std::make_unique<cloud::CloudApp>(o);
  }

  // Commits 500 students at a time; std::min cuts the last batch short, so a count of 1,200 would
  // go as 500, 500 and 200.
  void write(int count) {
    cloud::Firestore& db = app->firestore();
    for (int start = 0; start < count; start += 500) {
      cloud::WriteBatch batch = db.batch();
      for (int i = start; i < std::min(count, start + 500); ++i) {
        // Zero padding makes text order match number order. 7919 shares no factor with 10,000, so
        // the names are a permutation of 00000 to 09999 unlike the id order: student 1 is "Student
        // 07919", student 2 "Student 05838". Class_1 to Class_4 get 834 students, the other eight
        // 833.
        batch.set(db.doc(QStringLiteral("schools/s1/students/st%1").arg(i, 5, 10, QLatin1Char('0'))),
                  cloud::Map{
                      {"name", QStringLiteral("Student %1").arg((i * 7919) % count, 5, 10, QLatin1Char('0'))},
                      {"classId", QStringLiteral("Class_%1").arg(1 + i % 12)},
                      {"section", QString(QChar('A' + i % 4))},
                      {"rollNo", i % 60},
                      {"active", true},
                      {"fees", cloud::Map{{"due", 1200.5}, {"paid", i % 3 == 0}}}});
      }
      QCoro::waitFor(batch.commit());
    }
  }
};

// Shared by the read benchmarks, because the library may call a benchmark function several times
// while it settles the iteration count. The flag is set after the write returns, so a write that
// throws is tried again at the next call.
School& school() {
  static School s;
  static bool filled = false;
  if (!filled) {
    s.write(10'000);
    filled = true;
  }
  return s;
}

// The School is built inside the loop, so the measured time includes starting and taking down the
// app as well as the 20 commits.
void BM_Write10000Students(benchmark::State& state) {
  for (auto _ : state) {
    School s;
    s.write(10'000);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_Write10000Students)->Unit(benchmark::kMillisecond)->Iterations(1);

// Runs the query that `shape` makes of one class's students (a new class each time); 50 rows.
void classQuery(benchmark::State& state, const std::function<cloud::Query(const cloud::Query&)>& shape) {
  // Fetched before the loop, which keeps the first fill out of the measured time.
  cloud::Firestore& db = school().app->firestore();
  int i = 0;
  for (auto _ : state) {
    const cloud::Query inClass = db.collection("schools/s1/students")
                                     .whereEqualTo("classId", QStringLiteral("Class_%1").arg(1 + i++ % 12));
    const cloud::QuerySnapshot snap = QCoro::waitFor(shape(inClass).limit(50).get());
    // The smallest class has 833 students, so any count but 50 means the filter or the limit went
    // wrong.
    if (snap.size() != 50) state.SkipWithError("wrong result size");
  }
}

void BM_EqualityOrderByLimit50(benchmark::State& state) {
  classQuery(state, [](const cloud::Query& q) { return q.orderBy("name"); });
}
BENCHMARK(BM_EqualityOrderByLimit50)->Unit(benchmark::kMicrosecond);

// The other shapes the screens use: equality in id order, two equalities with a descending order.
void BM_EqualityInIdOrderLimit50(benchmark::State& state) {
  classQuery(state, [](const cloud::Query& q) { return q; });
}
BENCHMARK(BM_EqualityInIdOrderLimit50)->Unit(benchmark::kMicrosecond);

void BM_TwoEqualitiesOrderByDescendingLimit50(benchmark::State& state) {
  // Every student is active, so the second equality adds a condition without removing a row.
  classQuery(state,
             [](const cloud::Query& q) { return q.whereEqualTo("active", true).orderBy("name", true); });
}
BENCHMARK(BM_TwoEqualitiesOrderByDescendingLimit50)->Unit(benchmark::kMicrosecond);

void BM_PrefixSearchByName(benchmark::State& state) {
  cloud::Firestore& db = school().app->firestore();
  for (auto _ : state) {
    // U+F8FF sorts after the digits, so the range spans "Student 01000" to "Student 01999": 1,000
    // names, of which the limit keeps 50.
    const cloud::QuerySnapshot snap =
        QCoro::waitFor(db.collection("schools/s1/students")
                           .orderBy("name")
                           .startAt({"Student 01"})
                           .endAt({QStringLiteral("Student 01") + QChar(0xf8ff)})
                           .limit(50)
                           .get());
    benchmark::DoNotOptimize(snap.size());
  }
}
BENCHMARK(BM_PrefixSearchByName)->Unit(benchmark::kMicrosecond);

void BM_GetOneDocument(benchmark::State& state) {
  cloud::Firestore& db = school().app->firestore();
  for (auto _ : state)
    benchmark::DoNotOptimize(QCoro::waitFor(db.doc("schools/s1/students/st04242").get()).exists());
}
BENCHMARK(BM_GetOneDocument)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
