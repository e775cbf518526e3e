// A bulk run of 1,000 student ID cards from a template with a photo, a logo, a QR code and a barcode,
// painted on a worker and written into a ZIP file card by card, while a 10 ms timer ticks on the UI
// thread. Budget: the run under 30 s, and the timer never late by more than 50 ms. Beside it, the same
// cards drawn straight through the PDF toolkit into the same archive writer in a plain loop, the floor
// the run's template layer and worker hops add to.
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/school_context/data/school_logo_service.h"
#include "features/template_management/data/bulk_document_generator.h"
#include "features/template_management/data/dynamic_pdf_generator.h"
#include "kit/zip_writer.h"

#include "bench_support.h"
#include "template_management/id_card_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

using bench::run;

namespace {

constexpr int kCards = 1000;
constexpr double kBudgetMs = 30'000;
constexpr double kLatenessBudgetMs = 50;
constexpr int kTickMs = 10;

void BM_BulkIdCardsIntoOneArchive(benchmark::State& state) {
  bench::guiApplication("bench_bulk_id_cards");
  run([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  bench::IdCardFixture f;
  f.qr.mergeTag = QStringLiteral("{{qr_code}}");
  f.bars.mergeTag = QStringLiteral("{{barcode}}");
  const DocumentTemplate card = f.card();

  School school;
  school.id = QStringLiteral("s1");
  school.name = QStringLiteral("Govt Inter College Rampur");
  QList<StudentProfile> students;
  for (int i = 0; i < kCards; ++i) {
    StudentProfile s;
    s.id = QString::number(i);
    s.schoolId = school.id;
    s.name = QStringLiteral("प्रिया शर्मा %1").arg(i);
    s.studentIdCode = QStringLiteral("GSS2026%1").arg(i, 6, 10, QChar(u'0'));
    s.photoUrl = f.photoUrl;
    students << s;
  }

  SchoolLogoService fetcher;
  DynamicPdfGenerator generator(fetcher, ImageFetchOptions{});
  // As a run finds them after its first card: fetched once, then from the cache.
  generator.cache().insert(f.photoUrl, f.photoImage);
  generator.cache().insert(f.logoUrl, f.logoImage);

  const auto plain = [&](const QString& path) {
    const QSizeF size = PdfPageSize::idCard;
    const auto box = [size](const TemplateField& field) { return bench::IdCardFixture::box(field, size); };
    kit::ZipFileWriter zip(path);
    for (const StudentProfile& s : students) {
      PdfDocument doc;
      doc.addPage(size);
      doc.drawImage(box(f.logo), f.logoImage, PdfImageFit::cover);
      doc.drawImage(box(f.photo), f.photoImage, PdfImageFit::cover);
      doc.drawText(box(f.name), s.name, PdfFontService::fieldStyle(false, std::nullopt, false, 12),
                   {Qt::AlignLeft | Qt::AlignVCenter});
      doc.drawQr(box(f.qr), s.studentIdCode.toUtf8());
      doc.drawBarcode(box(f.bars), s.studentIdCode);
      zip.add(s.studentIdCode + QStringLiteral(".pdf"), doc.finish());
    }
    zip.finish();
  };

  QTemporaryDir dir;
  bench::SideBySide pairs;
  double worstLateness = 0;
  for (auto _ : state) {
    // The UI thread's timer: how late each tick comes while the run goes on.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    double late = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      late = std::max(late, double(now - last - kTickMs));
      last = now;
    });
    ticker.start(kTickMs);
    const double ours = bench::millisecondsOf([&] {
      const std::optional<int> cards = run(BulkDocumentGenerator::writeStudentIdCardArchive(
          generator, f.branding, {}, school, students, card, dir.filePath("ours.zip"), nullptr));
      if (cards != kCards) throw std::logic_error("not every card was written");
    });
    ticker.stop();
    worstLateness = std::max(worstLateness, late);
    const double toolkit = bench::millisecondsOf([&] { plain(dir.filePath("toolkit.zip")); });
    pairs.add(ours, toolkit);
    if (ours > kBudgetMs) state.SkipWithError("the run took longer than 30 s");
    if (late > kLatenessBudgetMs) state.SkipWithError("the UI thread's timer was late by more than 50 ms");
  }
  pairs.report(state, "toolkit");
  state.counters["ui_timer_worst_late_ms"] = worstLateness;
}
BENCHMARK(BM_BulkIdCardsIntoOneArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
