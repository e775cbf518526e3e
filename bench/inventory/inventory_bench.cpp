// A school's inventory at 5,000 assets. Budgets: the sorted list of a snapshot and the reminder check
// each under 100 ms; the asset value report of every asset drawn off the UI thread and written in under
// 3 s. Beside each, the plain tool of the same job in the same run: std::sort comparing names without
// case by QString::compare, a loop over QDateTime::daysTo, and QPdfWriter drawing the same lines.
#include "features/inventory_management/data/services/inventory_firestore_service.h"
#include "features/inventory_management/data/services/inventory_report_service.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/worker.h"

#include "bench_support.h"
#include "template_management/id_card_fixture.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using bench::run;

namespace {

constexpr int kAssets = 5000;
// Holds for the sorted list and for the reminder check, each on its own and in each iteration.
constexpr double kListBudgetMs = 100;
constexpr double kReportBudgetMs = 3000;

QList<SchoolAsset> schoolAssets() {
  const QStringList things{"Smart Board", "desk", "Projector", "almirah", "Microscope", "football", "कुर्सी",
                           "Printer", "Bench", "Fan"};
  // All dates are set relative to the present, so the share of assets due for a reminder does not
  // depend on the day of the run.
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  QList<SchoolAsset> assets;
  for (int i = 0; i < kAssets; ++i) {
    SchoolAsset a;
    a.id = QStringLiteral("d%1").arg(i);
    a.schoolId = QStringLiteral("s1");
    // 7919 shares no factor with 5,000, so the numbers run through 0 to 4,999 once each in
    // scattered order and no two names are equal. Asset 1 becomes "Printer 2919". Some names begin
    // in lower case, so ignoring case changes the order.
    a.name = things[(i * 7) % things.size()] + QStringLiteral(" %1").arg((i * 7919) % kAssets);
    a.assetCode = QStringLiteral("AST-%1").arg(i * 13 % 100000);
    a.purchaseCost = 500 + (i % 97) * 10.5;
    // Every tenth asset is disposed of, which leaves 4,500 for the list.
    a.isDisposed = i % 10 == 0;
    // Runs from 30 days ago to 369 days ahead, so expired, soon expiring and distant warranties
    // all occur.
    a.warrantyExpiry = now.addDays(i % 400 - 30);
    if (i % 3 == 0) a.nextServiceDue = now.addDays(i % 20);
    assets << a;
  }
  return assets;
}

void BM_ListAndRemind(benchmark::State& state) {
  const QList<SchoolAsset> assets = schoolAssets();
  bench::SideBySide sorting;
  bench::SideBySide reminding;
  for (auto _ : state) {
    QList<SchoolAsset> listed;
    const double ours = bench::millisecondsOf([&] { listed = InventoryFirestoreService::listed(assets, false); });
    QList<SchoolAsset> plain;
    // The copy is timed with the sort, because the list under test also has to leave out the
    // disposed assets and build a new list.
    const double tool = bench::millisecondsOf([&] {
      for (const SchoolAsset& a : assets) {
        if (!a.isDisposed) plain << a;
      }
      std::sort(plain.begin(), plain.end(), [](const SchoolAsset& x, const SchoolAsset& y) {
        return x.name.compare(y.name, Qt::CaseInsensitive) < 0;
      });
    });
    sorting.add(ours, tool);
    QList<SchoolAsset> due;
    const kit::LocalDateTime now = kit::LocalDateTime::now();
    const double oursDue = bench::millisecondsOf([&] { due = InventoryFirestoreService::needingReminder(assets, now); });
    int plainDue = 0;
    const double toolDue = bench::millisecondsOf([&] {
      const QDateTime at = QDateTime::currentDateTime();
      for (const SchoolAsset& a : assets) {
        if (a.isDisposed) continue;
        // daysTo counts midnights and is negative for past dates, so an expired warranty counts as
        // due. Asset 63 has 33 days of warranty left, over the 30, but its service is due in 3
        // days, so it counts through the second test. The optional is tested before it is read, as
        // two thirds of the assets have no service date.
        const bool w = a.warrantyExpiry && at.daysTo(a.warrantyExpiry->toQDateTime()) <= 30;
        const bool s = a.nextServiceDue && at.daysTo(a.nextServiceDue->toQDateTime()) <= 7;
        // Adds one per asset, even when warranty and service are both due.
        plainDue += w || s;
      }
    });
    reminding.add(oursDue, toolDue);
    benchmark::DoNotOptimize(listed);
    benchmark::DoNotOptimize(due);
    benchmark::DoNotOptimize(plainDue);
    // Going over the budget marks the benchmark as failed instead of only showing a slow figure.
    if (ours > kListBudgetMs) state.SkipWithError("sorting a snapshot took longer than 100 ms");
    if (oursDue > kListBudgetMs) state.SkipWithError("the reminder check took longer than 100 ms");
  }
  sorting.report(state, "std_sort");
  // The sorting pair is published by report, and the reminder pair goes out beside it as two
  // medians under names of its own.
  state.counters["reminders_ms"] = reminding.counters().oursMedian;
  state.counters["reminders_plain_loop_ms"] = reminding.counters().toolMedian;
}
BENCHMARK(BM_ListAndRemind)->Unit(benchmark::kMillisecond)->Iterations(5);

// Takes the list by value because the coroutine can be suspended: its frame then owns the assets,
// whatever the caller does. The faces are awaited before the drawing is handed over, and the list
// is moved into the closure, so the worker shares no data with this thread.
QCoro::Task<QByteArray> inventoryValueOnWorker(QList<SchoolAsset> assets) {
  co_await PdfFontService::ensureLoaded();
  auto drawing = [assets = std::move(assets)] { return InventoryReportService::assetValuePdf("Asset Value Report", assets); };
  const QByteArray bytes = co_await kit::onWorker(std::move(drawing));
  co_return bytes;
}

void BM_AssetValueReport(benchmark::State& state) {
  // Drawing text with QPainter needs a GUI application, so a plain core application would not do
  // here.
  bench::guiApplication("bench_inventory");
  const QList<SchoolAsset> assets = schoolAssets();
  QTemporaryDir dir;
  bench::SideBySide pairs;
  for (auto _ : state) {
    // Covers waiting for the worker and writing the file, since QPdfWriter on the other side also
    // writes to disk while it draws.
    const double ours = bench::millisecondsOf([&] {
      const QByteArray bytes = run(inventoryValueOnWorker(assets));
      QFile out(dir.filePath("asset_value.pdf"));
      if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) throw std::runtime_error("not written");
    });
    const double tool = bench::millisecondsOf([&] {
      QPdfWriter writer(dir.filePath("plain.pdf"));
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setResolution(72);
      QPainter painter(&writer);
      double y = 40;
      for (const SchoolAsset& a : assets) {
        if (y > 800) {
          writer.newPage();
          y = 40;
        }
        // Uses the report's own line text, so both sides have the same words to draw.
        painter.drawText(QPointF(40, y), InventoryReportService::assetLine(a));
        y += 14;
      }
    });
    pairs.add(ours, tool);
    if (ours > kReportBudgetMs) state.SkipWithError("the value report took longer than 3 s");
  }
  pairs.report(state, "qpdfwriter");
}
BENCHMARK(BM_AssetValueReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
