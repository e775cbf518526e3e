// Budget: ISO texts are written and read for every queue entry, record and log line, so formatting should
// stay below 1 µs a call and parsing below 2 µs; fixed and shortest number texts below 0.5 µs.
#include "kit/date_time.h"
#include "kit/format.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

namespace {

// The moment has milliseconds and microseconds, so the fraction is written too. BM_IsoParseStrict
// reads the same moment back from text.
void BM_IsoFormat(benchmark::State& state) {
  const auto t = kit::LocalDateTime(2026, 3, 5, 9, 7, 0, 350, 208);
  for (auto _ : state) benchmark::DoNotOptimize(t.toIso8601());
}
BENCHMARK(BM_IsoFormat);

void BM_IsoParseStrict(benchmark::State& state) {
  const QString text = QStringLiteral("2026-03-05T09:07:00.350208");
  for (auto _ : state) benchmark::DoNotOptimize(kit::LocalDateTime::parseStrict(text));
}
BENCHMARK(BM_IsoParseStrict);

// Takes the forms the strict text lacks: a space for the T, a one-digit fraction and a zone mark.
void BM_IsoParseLenientWithZone(benchmark::State& state) {
  const QString text = QStringLiteral("2026-03-05 03:37:00.5Z");
  for (auto _ : state) benchmark::DoNotOptimize(kit::LocalDateTime::parseLenient(text));
}
BENCHMARK(BM_IsoParseLenientWithZone);

void BM_FromMicros(benchmark::State& state) {
  // This is 2026-03-05 03:37:00.000123 UTC. Counting up gives each call a new input, so no earlier
  // result can serve again.
  qint64 micros = 1'772'681'820'000'123;
  for (auto _ : state) benchmark::DoNotOptimize(kit::LocalDateTime::fromMicrosSinceEpoch(++micros));
}
BENCHMARK(BM_FromMicros);

void BM_FormatDatePattern(benchmark::State& state) {
  const auto t = kit::LocalDateTime(2026, 3, 5, 9, 7);
  for (auto _ : state) benchmark::DoNotOptimize(kit::formatDate(t, u"dd MMM yyyy hh:mm a", true));
}
BENCHMARK(BM_FormatDatePattern);

void BM_Fixed(benchmark::State& state) {
  // The value moves by 0.001 a call, so the digits change: the first call formats 1234.5688 to two
  // decimals.
  double v = 1234.5678;
  for (auto _ : state) benchmark::DoNotOptimize(kit::fixed(v += 0.001, 2));
}
BENCHMARK(BM_Fixed);

void BM_ShortestDouble(benchmark::State& state) {
  // Repeated adding gathers binary rounding error, so many values need up to 17 significant
  // digits, the long case for a shortest text.
  double v = 0.1;
  for (auto _ : state) benchmark::DoNotOptimize(kit::shortestDouble(v += 0.001));
}
BENCHMARK(BM_ShortestDouble);

void BM_CompactJson(benchmark::State& state) {
  // Built once outside the loop, so only writing is timed. It mixes Devanagari text, a
  // whole-numbered double, an integer and an array with a null.
  kit::OrderedJson j = kit::OrderedJson::object();
  j["id"] = "3f2b9c1e-0d1a-4b7e-9a8c-1f2e3d4c5b6a";
  j["name"] = "रमेश कुमार";
  j["score"] = 77.0;
  j["total"] = 100;
  j["tags"] = {"a", "b", nullptr};
  for (auto _ : state) benchmark::DoNotOptimize(kit::compactJson(j));
}
BENCHMARK(BM_CompactJson);

}  // namespace

BENCHMARK_MAIN();
