/*
 * Renders a document template into a one-page PDF. The work has two phases: first the fonts and
 * all images are loaded asynchronously, then the page is painted in one go on a worker from data
 * that is already complete. Fields are painted in template order over the background, so a later
 * field covers an earlier one. A missing image becomes a labelled frame, but a QR code or barcode
 * that can't hold its value throws and no PDF is made. Loaded images are cached by address across
 * documents.
 */
#include "features/template_management/data/dynamic_pdf_generator.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "core/school_context/data/record_images.h"
#include "features/template_management/presentation/template_management_look.h"
#include "features/template_management/domain/template_tag_resolver.h"
#include "kit/worker.h"

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

const QColor kTemplatePlaceholderInk = AppColors::color(TemplateInk::placeholder);
const QColor kTemplateCodeInk = AppColors::color(TemplateInk::code);
// Layout rounding: a line that ends this close below the box's lower edge still fits.
constexpr double kLineFitSlack = 0.01;

// Decides which fields get an image fetched. A new image kind must be added here too: otherwise
// its image is never loaded and painting, which treats every kind without its own case as an
// image, shows the placeholder.
bool fieldShowsImage(TemplateFieldKind kind) {
  using K = TemplateFieldKind;
  return kind == K::image || kind == K::logo || kind == K::signature || kind == K::watermark ||
         kind == K::stamp;
}

// True for 90, 270, -90 and 450, which all leave 90 after the sign is dropped and half turns are
// taken off; 0 and 180 leave 0. The tolerance absorbs floating-point error.
bool isQuarterTurnOfText(double degrees) {
  const double r = std::fmod(std::fabs(degrees), 180.0);
  return std::fabs(r - 90.0) < 1e-9;
}

// An unknown or empty alignment counts as left.
Qt::Alignment fieldAlignment(const QString& alignment) {
  if (alignment == QLatin1String("center")) return Qt::AlignHCenter;
  if (alignment == QLatin1String("right")) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// With a tag, the static text becomes a prefix: "Name: " and a tag resolving to "Asha" print as
// "Name: Asha". If the tag resolves to nothing, the prefix still prints.
QString fieldPrintedText(const TemplateField& field, const MergeMap& mergeMap) {
  if (field.mergeTag)
    return field.staticText.value_or(QString()) + TemplateTagResolver::resolve(field.mergeTag, mergeMap);
  return field.staticText.value_or(QString());
}

// The value of a QR code or barcode field: its tag's, or the kind's own tag's when it names none.
QString fieldCodeValue(const TemplateField& field, const MergeMap& mergeMap, const QString& ownTag,
                       const QString& whenEmpty) {
  const QString value = TemplateTagResolver::resolve(field.mergeTag.value_or(ownTag), mergeMap);
  return value.isEmpty() ? whenEmpty : value;
}

// Wrapped at the box's width and centred in its height; lines that would end below the box are left out
// (the first line always stays). A turn goes counter-clockwise on paper about the box's centre and
// leaves the layout as it is.
void drawTextField(PdfDocument& doc, const QRectF& box, const TemplateField& field, const QString& value) {
  if (value.isEmpty()) return;
  const TemplateFieldStyle& style = field.style;
  const PdfTextStyle textStyle = PdfFontService::fieldStyle(
      style.bold, DynamicPdfGenerator::parseColor(style.colorHex), style.italic, style.fontSize);
  QString shown = value;
  const std::vector<PdfDocument::Line> lines = doc.textLines(value, textStyle, box.width());
  // Checking the last line is enough to know whether anything overflows. It also bounds the loop
  // below, which stops at that line at the latest.
  if (lines.size() > 1 && lines.back().bottom > box.height() + kLineFitSlack) {
    // In a box 30 high with line bottoms at 12, 24 and 36, `kept` stops at 2, and the text is cut
    // where the third line starts.
    std::size_t kept = 1;
    while (kept < lines.size() && lines[kept].bottom <= box.height() + kLineFitSlack) ++kept;
    // The cut is made in the original text, which is then wrapped again at the same width. Blanks
    // or a line break left at the end are trimmed, as they could add an empty line and shift the
    // vertical centring.
    shown = value.left(lines[kept].start);
    while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
  }
  PdfTextOptions options;
  options.alignment = fieldAlignment(style.alignment) | Qt::AlignVCenter;
  // The writer turns clockwise.
  options.rotation = -field.rotation;
  QRectF frame = box;
  // A box of 100 by 20 becomes a frame of 20 by 100 around the same centre, so the text still
  // wraps at 100. Other angles use the box unchanged.
  if (isQuarterTurnOfText(field.rotation)) {
    // At a quarter turn the writer lays the text out along the box's height; handing it the box turned
    // keeps the layout at the box's own width.
    frame.setSize(box.size().transposed());
    frame.moveCenter(box.center());
  }
  doc.drawText(frame, shown, textStyle, options);
}

void drawQrField(PdfDocument& doc, const QRectF& box, const TemplateField& field, const MergeMap& mergeMap) {
  // An empty value still gives a scannable code that reads "N/A".
  const QString value = fieldCodeValue(field, mergeMap, QStringLiteral("{{qr_code}}"), QStringLiteral("N/A"));
  // Capacity depends on the UTF-8 bytes and not on the characters, so text in Hindi fills a code
  // sooner than Latin text of the same length.
  if (!doc.drawQr(box, value.toUtf8(), kTemplateCodeInk)) {
    throw std::invalid_argument(QStringLiteral("The QR code of field \"%1\" cannot hold its %2 bytes of text")
                                    .arg(field.id)
                                    .arg(value.toUtf8().size())
                                    .toStdString());
  }
}

// The bars over the whole width, the value in small print under them.
void drawBarcodeField(PdfDocument& doc, const QRectF& box, const TemplateField& field,
                      const MergeMap& mergeMap) {
  const QString value = fieldCodeValue(field, mergeMap, QStringLiteral("{{barcode}}"), QStringLiteral("0"));
  // The print size is a quarter of the box height, held between 4 and 10: a height of 30 gives
  // 7.5, 60 gives 10 and 12 gives 4.
  const PdfTextStyle caption =
      PdfFontService::textStyle(false, kTemplateCodeInk, std::clamp(box.height() * 0.25, 4.0, 10.0));
  // Capped at the box height, so that the bars' height below can't become negative in a very low
  // box.
  const double captionHeight = std::min(doc.measureText(value, caption).height(), box.height());
  QRectF bars = box;
  bars.setHeight(box.height() - captionHeight);
  if (!doc.drawBarcode(bars, value, kTemplateCodeInk)) {
    throw std::invalid_argument(
        QStringLiteral(
            "The barcode of field \"%1\" cannot encode \"%2\": Code 128 takes printable ASCII only")
            .arg(field.id, value)
            .toStdString());
  }
  PdfTextOptions options;
  options.alignment = Qt::AlignHCenter | Qt::AlignTop;
  // The caption's height was measured for the unwrapped value, so it must stay on one line.
  options.wrap = false;
  doc.drawText(QRectF(box.left(), bars.bottom(), box.width(), captionHeight), value, caption, options);
}

void drawPlaceholder(PdfDocument& doc, const QRectF& box, TemplateFieldKind kind) {
  doc.drawBox(box, PdfBoxStyle{.stroke = PdfStroke{.color = kTemplatePlaceholderInk, .width = 0.5}});
  PdfTextOptions options;
  options.alignment = Qt::AlignCenter;
  doc.drawText(box, TemplateFieldKindX::name(kind), PdfFontService::textStyle(false, std::nullopt, 6),
               options);
}

}  // namespace

DynamicPdfGenerator::DynamicPdfGenerator(const SchoolLogoService& fetcher, ImageFetchOptions options)
    : m_fetcher(fetcher), m_options(std::move(options)) {}

QSizeF DynamicPdfGenerator::pageSize(DocumentTemplateType type) {
  return DocumentTemplateTypeX::isIdCardSize(type) ? PdfPageSize::idCard : PdfPageSize::a4;
}

// Six digits get full opacity in front: "#1A2B3C" is read as FF1A2B3C. Eight digits are taken as
// alpha, red, green, blue. Text that isn't a hexadecimal number, the empty text included, gives
// the standard print ink.
QColor DynamicPdfGenerator::parseColor(const QString& colorHex) {
  QString digits = colorHex;
  digits.remove(QLatin1Char('#'));
  if (digits.size() == 6) digits.prepend(QLatin1String("FF"));
  bool ok = false;
  const qulonglong number = digits.toULongLong(&ok, 16);
  const QRgb argb = ok ? QRgb(number & 0xFFFFFFFFULL) : AppColors::printInk;
  return QColor::fromRgba(argb);
}

// The tag comes first, then the asset key. A tag whose value is not an address, such as plain text
// or nothing, falls through to the branding image, and an empty branding address counts as none.
std::optional<QString> DynamicPdfGenerator::imageUrl(const TemplateField& field, const MergeMap& mergeMap,
                                                     const SchoolBrandingAssets& branding) {
  if (field.mergeTag) {
    const QString resolved = TemplateTagResolver::resolve(field.mergeTag, mergeMap);
    if (resolved.startsWith(QLatin1String("http")) || resolved.startsWith(QLatin1String("gs://")))
      return resolved;
  }
  if (field.assetKey) {
    std::optional<QString> url = branding.urlForAssetKey(*field.assetKey);
    if (url && !url->isEmpty()) return url;
  }
  return std::nullopt;
}

QCoro::Task<std::optional<QImage>> DynamicPdfGenerator::loadImage(QString url) {
  if (std::optional<QImage> cached = m_cache.find(url)) co_return cached;
  // A failure is not kept: the next document asks again.
  std::optional<QImage> image = co_await fetchRecordImage(m_fetcher, m_options, url);
  if (image) m_cache.insert(url, *image);
  co_return image;
}

QCoro::Task<TemplateImages> DynamicPdfGenerator::loadImages(SchoolBrandingAssets branding, MergeMap mergeMap,
                                                            DocumentTemplate tmpl) {
  TemplateImages images;
  if (tmpl.backgroundUrl && !tmpl.backgroundUrl->isEmpty()) {
    images.background = co_await loadImage(*tmpl.backgroundUrl);
  }
  for (const TemplateField& field : tmpl.fields) {
    std::optional<QImage> image;
    const std::optional<QString> url =
        fieldShowsImage(field.kind) ? imageUrl(field, mergeMap, branding) : std::nullopt;
    if (url) image = co_await loadImage(*url);
    // One entry is added for every field, even when it shows no image, because painting finds a
    // field's image by the field's index. Skipping an entry would shift all later images to the
    // wrong fields.
    images.fields.append(std::move(image));
  }
  co_return images;
}

// Works only from its arguments and does no loading, which is what lets it run on a worker thread.
QByteArray DynamicPdfGenerator::paint(const DocumentTemplate& tmpl, const MergeMap& mergeMap,
                                      const TemplateImages& images) {
  const QSizeF size = pageSize(tmpl.type);
  PdfDocument doc;
  doc.addPage(size);
  const QRectF page(QPointF(0, 0), size);
  // Fields may reach past the page edge; the clip cuts them off there. It must be popped before
  // the document is finished.
  doc.pushClip(page);
  if (images.background) doc.drawImage(page, *images.background, PdfImageFit::cover);
  for (qsizetype i = 0; i < tmpl.fields.size(); ++i) {
    const TemplateField& field = tmpl.fields[i];
    // Positions and sizes are fractions of the page: on a page 600 wide, x 0.25 and width 0.5 give
    // a box from 150 to 450.
    const QRectF box(field.x * size.width(), field.y * size.height(), field.width * size.width(),
                     field.height * size.height());
    switch (field.kind) {
      case TemplateFieldKind::text: drawTextField(doc, box, field, fieldPrintedText(field, mergeMap)); break;
      case TemplateFieldKind::qrCode: drawQrField(doc, box, field, mergeMap); break;
      case TemplateFieldKind::barcode: drawBarcodeField(doc, box, field, mergeMap); break;
      default: {
        // A list shorter than the fields reads as "no image" and not out of range. The conditional
        // yields a temporary, which the reference keeps alive to the end of this block.
        const std::optional<QImage>& image = i < images.fields.size() ? images.fields[i] : std::nullopt;
        if (!image) {
          drawPlaceholder(doc, box, field.kind);
          break;
        }
        // A watermark is shown whole inside its box, while other images fill the box and may lose
        // their edges.
        const PdfImageFit fit =
            field.kind == TemplateFieldKind::watermark ? PdfImageFit::contain : PdfImageFit::cover;
        doc.drawImage(box, *image, fit);
      }
    }
  }
  doc.popClip();
  return doc.finish();
}

QCoro::Task<QByteArray> DynamicPdfGenerator::generate(SchoolBrandingAssets branding, MergeMap mergeMap,
                                                      DocumentTemplate tmpl) {
  // Fonts must be ready before painting starts, since both text measuring and drawing use them.
  co_await PdfFontService::ensureLoaded();
  if (!PdfFontService::isLoaded()) {
    throw PdfFontError("Call PdfFontService.ensureLoaded() before generating PDFs.");
  }
  // Branding, merge values and template are passed as copies here, because the last two are still
  // needed and are moved into the painting step afterwards.
  const TemplateImages images = co_await loadImages(branding, mergeMap, tmpl);
  // Painted on a worker, so a preview or a run of many documents leaves the UI thread free.
  auto painting = [tmpl = std::move(tmpl), mergeMap = std::move(mergeMap), images] {
    return paint(tmpl, mergeMap, images);
  };
  // The closure owns everything it paints from, so the worker shares no reference with this
  // coroutine. An exception from painting, such as an unencodable barcode, is meant for the caller
  // awaiting this result.
  co_return co_await kit::onWorker(std::move(painting));
}

const kit::Provider<DynamicPdfGenerator> dynamicPdfGeneratorProvider{
    "dynamicPdfGeneratorProvider", [](kit::Ref& ref) {
      return std::make_shared<DynamicPdfGenerator>(ref.read(schoolLogoServiceProvider),
                                                   ref.read(recordImageFetchOptionsProvider));
    }};
