// One student ID card from a template: a photo, a logo, a QR code and a barcode, with the images already
// in the cache (as in a bulk run after its first card), the fonts loaded. Budget: under 20 ms a card.
// Beside it, the same card drawn straight through the PDF toolkit, which is the floor the template layer
// adds its work to.
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/school_context/data/school_logo_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"

#include "bench_support.h"
#include "template_management/id_card_fixture.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using bench::run;

namespace {

void BM_TemplateCardFromCachedImages(benchmark::State& state) {
  bench::guiApplication("bench_template_card");
  run([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  bench::IdCardFixture f;
  f.name.staticText = QStringLiteral("नाम: ");
  const DocumentTemplate card = f.card();
  const MergeMap data{{"{{photo}}", f.photoUrl},
                      {"{{student_name}}", QStringLiteral("प्रिया शर्मा")},
                      {"{{qr_code}}", QStringLiteral("GSS2026080001")},
                      {"{{barcode}}", QStringLiteral("GSS2026080001")}};

  SchoolLogoService fetcher;
  DynamicPdfGenerator generator(fetcher, ImageFetchOptions{});
  generator.cache().insert(f.photoUrl, f.photoImage);
  generator.cache().insert(f.logoUrl, f.logoImage);

  // The same marks straight through the toolkit.
  const auto plain = [&] {
    const QSizeF size = PdfPageSize::idCard;
    const auto box = [size](const TemplateField& field) { return bench::IdCardFixture::box(field, size); };
    PdfDocument doc;
    doc.addPage(size);
    doc.drawImage(box(f.logo), f.logoImage, PdfImageFit::cover);
    doc.drawImage(box(f.photo), f.photoImage, PdfImageFit::cover);
    doc.drawText(box(f.name), QStringLiteral("नाम: प्रिया शर्मा"), PdfFontService::fieldStyle(false, std::nullopt, false, 12),
                 {Qt::AlignLeft | Qt::AlignVCenter});
    doc.drawQr(box(f.qr), QByteArrayLiteral("GSS2026080001"));
    doc.drawBarcode(box(f.bars), QStringLiteral("GSS2026080001"));
    return doc.finish();
  };

  bench::SideBySide pairs;
  for (auto _ : state) {
    QByteArray pdf;
    const double ours = bench::millisecondsOf([&] { pdf = run(generator.generate(f.branding, data, card)); });
    if (pdf.isEmpty()) throw std::logic_error("no PDF");
    QByteArray floor;
    const double toolkit = bench::millisecondsOf([&] { floor = plain(); });
    benchmark::DoNotOptimize(floor.size());
    pairs.add(ours, toolkit);
  }
  pairs.report(state, "toolkit");
}
BENCHMARK(BM_TemplateCardFromCachedImages)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
