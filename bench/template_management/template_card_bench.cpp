// One student ID card from a template: a photo, a logo, a QR code and a barcode, with the images already
// in the cache (as in a bulk run after its first card), the fonts loaded. Budget: under 20 ms a card.
// Beside it, the same card drawn straight through the PDF toolkit, which is the floor the template layer
// adds its work to.
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/school_context/data/school_logo_service.h"
#include "features/template_management/data/dynamic_pdf_generator.h"

#include "bench_support.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <stdexcept>

using bench::run;

namespace {

QGuiApplication* guiApplication() {
  static int argc = 1;
  static char name[] = "bench_template_card";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  return app;
}

QImage picture(int w, int h, Qt::GlobalColor tone) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(tone);
  return image;
}

TemplateField at(const char* id, TemplateFieldKind kind, double x, double y, double w, double h) {
  TemplateField f;
  f.id = QString::fromLatin1(id);
  f.kind = kind;
  f.x = x;
  f.y = y;
  f.width = w;
  f.height = h;
  return f;
}

void BM_TemplateCardFromCachedImages(benchmark::State& state) {
  guiApplication();
  run([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  const QString photoUrl = QStringLiteral("https://storage.example/photo.jpg");
  const QString logoUrl = QStringLiteral("https://storage.example/logo.png");
  SchoolBrandingAssets branding;
  branding.schoolLogoUrl = logoUrl;
  DocumentTemplate card;
  card.type = DocumentTemplateType::studentIdCardFront;
  TemplateField logo = at("logo", TemplateFieldKind::logo, 0.04, 0.04, 0.16, 0.22);
  logo.assetKey = QStringLiteral("school_logo");
  TemplateField photo = at("photo", TemplateFieldKind::image, 0.68, 0.22, 0.26, 0.42);
  photo.mergeTag = QStringLiteral("{{photo}}");
  TemplateField name = at("name", TemplateFieldKind::text, 0.22, 0.24, 0.42, 0.06);
  name.staticText = QStringLiteral("नाम: ");
  name.mergeTag = QStringLiteral("{{student_name}}");
  TemplateField qr = at("qr", TemplateFieldKind::qrCode, 0.06, 0.72, 0.18, 0.22);
  TemplateField bars = at("bars", TemplateFieldKind::barcode, 0.28, 0.78, 0.62, 0.12);
  card.fields = {logo, photo, name, qr, bars};
  const MergeMap data{{"{{photo}}", photoUrl},
                      {"{{student_name}}", QStringLiteral("प्रिया शर्मा")},
                      {"{{qr_code}}", QStringLiteral("GSS2026080001")},
                      {"{{barcode}}", QStringLiteral("GSS2026080001")}};
  const QImage photoImage = picture(300, 400, Qt::darkCyan);
  const QImage logoImage = picture(256, 256, Qt::darkGreen);

  SchoolLogoService fetcher;
  DynamicPdfGenerator generator(fetcher, ImageFetchOptions{});
  generator.cache().insert(photoUrl, photoImage);
  generator.cache().insert(logoUrl, logoImage);

  // The same marks straight through the toolkit.
  const auto plain = [&] {
    const QSizeF size = PdfPageSize::idCard;
    const auto box = [size](const TemplateField& f) {
      return QRectF(f.x * size.width(), f.y * size.height(), f.width * size.width(), f.height * size.height());
    };
    PdfDocument doc;
    doc.addPage(size);
    doc.drawImage(box(logo), logoImage, PdfImageFit::cover);
    doc.drawImage(box(photo), photoImage, PdfImageFit::cover);
    doc.drawText(box(name), QStringLiteral("नाम: प्रिया शर्मा"), PdfFontService::fieldStyle(false, std::nullopt, false, 12),
                 {Qt::AlignLeft | Qt::AlignVCenter});
    doc.drawQr(box(qr), QByteArrayLiteral("GSS2026080001"));
    doc.drawBarcode(box(bars), QStringLiteral("GSS2026080001"));
    return doc.finish();
  };

  bench::SideBySide pairs;
  for (auto _ : state) {
    QByteArray pdf;
    const double ours = bench::millisecondsOf([&] { pdf = run(generator.generate(branding, data, card)); });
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
