// The lost-and-found matcher's ranking over a school's open reports. Budget (Release):
//   suggestions for one report against 2,000 open reports   < 50 ms   (every report and every tap of the
//                                                                      match button, on the UI thread)
// Against the plain tool of the same job in the same run: words found by a regular expression and kept in
// a std::set, scored the same way.
#include "features/campus_management/data/campus_lost_found_ai_service.h"

#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>

namespace {

QList<LostFoundItem> openReports() {
  const QStringList things{"water bottle", "blue cap", "maths notebook", "steel tiffin box", "red pencil pouch",
                           "school bag",   "umbrella", "geometry box",   "sweater",          "library book"};
  const QStringList places{"near the lab", "in the playground", "outside class 8", "at the canteen",
                           "on the bus"};
  QList<LostFoundItem> reports;
  for (int i = 0; i < 2000; ++i) {
    reports << LostFoundItem{.schoolId = "s1",
                             .isLostReport = i % 3 == 0,
                             .title = things[i % things.size()] + QStringLiteral(" %1").arg(i % 37),
                             .description = QStringLiteral("found %1, name tag %2").arg(places[i % places.size()]).arg(i),
                             .reporterName = QStringLiteral("Reporter %1").arg(i)};
  }
  return reports;
}

const LostFoundItem kQuery{.schoolId = "s1", .isLostReport = true, .title = "blue steel water bottle",
                           .description = "lost near the lab after the science class"};

void BM_RankMatches(benchmark::State& state) {
  const QList<LostFoundItem> open = openReports();
  for (auto _ : state) {
    QList<LostFoundMatch> matches = CampusLostFoundAi::rankMatches(kQuery, open);
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_RankMatches)->Unit(benchmark::kMillisecond);

std::set<QString> plainWords(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[^a-z0-9_]+"));
  std::set<QString> words;
  for (const QString& piece : text.toLower().split(separators, Qt::SkipEmptyParts)) {
    if (piece.size() >= 3) words.insert(piece);
  }
  return words;
}

void BM_PlainRegexRanking(benchmark::State& state) {
  const QList<LostFoundItem> open = openReports();
  for (auto _ : state) {
    const std::set<QString> query = plainWords(kQuery.title + ' ' + kQuery.description);
    std::vector<std::pair<double, int>> scored;
    for (int i = 0; i < open.size(); ++i) {
      if (open[i].isLostReport == kQuery.isLostReport) continue;
      const std::set<QString> words = plainWords(open[i].title + ' ' + open[i].description);
      int shared = 0;
      for (const QString& w : query) shared += words.count(w) ? 1 : 0;
      if (shared > 0) scored.emplace_back(shared / double(query.size()), i);
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (scored.size() > 5) scored.resize(5);
    benchmark::DoNotOptimize(scored);
  }
}
BENCHMARK(BM_PlainRegexRanking)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
