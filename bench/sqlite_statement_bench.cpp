// The small statements a connection runs most (a point read by key, an upsert, a delete by key), as
// Database::scalar and exec run them with the connection's kept statements, beside the same statements
// prepared on every call (the yardstick "prepared_each_call"), in turns in one run.
#include "kit/sqlite.h"

#include <QTemporaryDir>

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kRows = 10'000;
constexpr int kCallsPerTurn = 2'000;

const QString kRead = QStringLiteral("SELECT value FROM kv WHERE key = ?");
const QString kWrite =
    QStringLiteral("INSERT INTO kv (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
const QString kDelete = QStringLiteral("DELETE FROM kv WHERE key = ? AND value = ?");

// Each row keeps its own number as its value, so both ways read the same whatever ran first.
// Each call as the wrapper ran it before it kept statements: prepared, bound, stepped, finalized.
qint64 preparedEachCall(kit::sql::Database& db, int turn) {
  qint64 found = 0;
  for (int i = 0; i < kCallsPerTurn; ++i) {
    const int n = (i * 7919 + turn) % kRows;
    const QString key = QStringLiteral("k%1").arg(n);
    kit::sql::Statement read(db, kRead);
    read.bind(1, key);
    if (read.step()) found += read.integer(0);
    kit::sql::Statement write(db, kWrite);
    write.bindAll({key, n});
    write.exec();
    kit::sql::Statement drop(db, kDelete);
    drop.bindAll({key, -1});
    drop.exec();
  }
  return found;
}

qint64 keptStatements(kit::sql::Database& db, int turn) {
  qint64 found = 0;
  for (int i = 0; i < kCallsPerTurn; ++i) {
    const int n = (i * 7919 + turn) % kRows;
    const QString key = QStringLiteral("k%1").arg(n);
    if (const std::optional<QVariant> value = db.scalar(kRead, {key})) found += value->toLongLong();
    db.exec(kWrite, {key, n});
    db.exec(kDelete, {key, -1});
  }
  return found;
}

void BM_SmallStatementsBesidePreparedEachCall(benchmark::State& state) {
  QTemporaryDir dir;
  kit::sql::Database db(dir.filePath(QStringLiteral("kv.db")));
  db.execScript(QStringLiteral("CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER)"));
  db.transaction([&] {
    for (int i = 0; i < kRows; ++i) db.exec(kWrite, {QStringLiteral("k%1").arg(i), i});
  });
  bench::SideBySide pairs;
  int turn = 0;
  // One transaction a turn: the statements are measured, not the file system's syncs.
  for (auto _ : state) {
    qint64 kept = 0;
    qint64 each = 0;
    const double keptMs = bench::millisecondsOf([&] { db.transaction([&] { kept = keptStatements(db, turn); }); });
    const double eachMs = bench::millisecondsOf([&] { db.transaction([&] { each = preparedEachCall(db, turn); }); });
    if (kept != each) state.SkipWithError("the two ways read different values");
    pairs.add(keptMs, eachMs);  // a turn: 2,000 reads, upserts and deletes
    state.SetIterationTime(keptMs / 1000);
    ++turn;
  }
  pairs.report(state, "prepared_each_call");
}
BENCHMARK(BM_SmallStatementsBesidePreparedEachCall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace

BENCHMARK_MAIN();
