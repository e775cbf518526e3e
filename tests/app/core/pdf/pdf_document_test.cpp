/*
 * Writes PDFs and reads them back with other libraries: Poppler for text, page sizes, outlines and
 * rendered pixels, ZXing for the printed codes. A test draws into a PdfDocument, takes the bytes
 * from finish() and opens them again; after finish() the document accepts no more pages or outline
 * entries. PdfFlow sits on top of a document and adds pages as tables and paragraphs outgrow them.
 * Text styles need the fonts loaded, which the PdfDocumentTest fixture does before the test body.
 */
#include "core/pdf/barcode_code128.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "pdf_test_util.h"
#include "support/window_util.h"

#include <ZXing/ReadBarcode.h>
#include <poppler-qt6.h>

#include <QImage>

#include <memory>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. On unreadable
// bytes the failure is recorded and the null pointer is still returned.
std::unique_ptr<Poppler::Document> open(const QByteArray& bytes) {
  auto doc = Poppler::Document::loadFromData(bytes);
  EXPECT_TRUE(doc);
  return doc;
}

// Poppler gives one text box per word, so the lists compared in the tests are words and not lines.
QStringList words(Poppler::Page& page) {
  QStringList out;
  for (const auto& box : page.textList()) out << box->text();
  return out;
}

// The image view does not copy pixels, so gray has to outlive the read. The row stride is passed
// because QImage pads rows to four bytes: a grayscale row of 1010 pixels takes 1012. Limiting the
// hints to one format lets two kinds of code on the same page be read separately. If nothing is
// found the result is an empty string.
std::string decode(const QImage& image, ZXing::BarcodeFormat format) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                        gray.bytesPerLine());
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  return QString::fromStdWString(ZXing::ReadBarcode(view, hints).text()).toStdString();
}

class PdfDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override { loadPdfFonts(); }
};

TEST_F(PdfDocumentTest, HindiAndEnglishReadBackWordForWordAndCardSizeIsExact) {
  PdfDocument doc;
  doc.addPage(PdfPageSize::idCard);
  const auto style = PdfFontService::textStyle(false, std::nullopt, 9);
  const auto bold = PdfFontService::textStyle(true, QColor(0xFF1565C0), 10);
  doc.drawBox(QRectF(0, 0, 242.6457, 24), {QColor(0xFFE8EEF6), std::nullopt, 0});
  doc.drawText(QRectF(8, 4, 226, 16), "भारत की राजधानी नई दिल्ली है", bold,
               {Qt::AlignHCenter | Qt::AlignVCenter});
  doc.drawText(QRectF(8, 30, 150, 14), "किताब", style);
  doc.drawText(QRectF(8, 46, 150, 14), "स्थिति", style);
  doc.drawText(QRectF(8, 62, 150, 14), "₹ 1,250.00", style);
  doc.drawText(QRectF(8, 80, 150, 30), "Student identity card",
               PdfFontService::fieldStyle(false, {}, true, 9));
  doc.drawLine({8, 112}, {160, 112}, {Qt::gray, 0.5});
  ASSERT_TRUE(doc.drawQr(QRectF(170, 30, 64, 64), "LUM-2026-0042"));
  ASSERT_TRUE(doc.drawBarcode(QRectF(8, 118, 160, 26), "LUM-0042"));
  const QByteArray bytes = doc.finish();

  auto pdf = open(bytes);
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->numPages(), 1);
  std::unique_ptr<Poppler::Page> page(pdf->page(0));
  // The sizes are millimetres turned into points: 85.6 / 25.4 * 72 = 242.6457 and 53.98 / 25.4 *
  // 72 = 153.0142.
  EXPECT_NEAR(page->pageSizeF().width(), 242.6457, 1e-3);
  EXPECT_NEAR(page->pageSizeF().height(), 153.0142, 1e-3);
  EXPECT_TRUE(bytes.contains("/MediaBox [ 0 0 242.645669 153.014173 ]")) << "exact MediaBox";
  // The words come in drawing order. The contents of the QR code and the barcode are not among
  // them, so both are drawn without a readable caption.
  const QStringList expected{"भारत",  "की", "राजधानी",  "नई",      "दिल्ली",    "है",   "किताब",
                             "स्थिति", "₹",  "1,250.00", "Student", "identity", "card"};
  EXPECT_EQ(words(*page), expected);

  // Rendered at 300 dpi so that the narrow bars and modules cover enough pixels to be decoded.
  const QImage image = page->renderToImage(300, 300);
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(lumora::test::savePicture(QPixmap::fromImage(image), "pdf_id_card").isEmpty());
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::QRCode), "LUM-2026-0042");
  EXPECT_EQ(decode(image, ZXing::BarcodeFormat::Code128), "LUM-0042");
}

TEST_F(PdfDocumentTest, PagesKeepTheirOwnSizes) {
  PdfDocument doc;
  doc.addPage(PdfPageSize::a4);
  doc.addPage(QSizeF(100.25, 200.5));
  auto pdf = open(doc.finish());
  ASSERT_EQ(pdf->numPages(), 2);
  // 210 mm / 25.4 * 72 = 595.2756 points, the width of A4. The second page keeps a size that
  // matches no standard format.
  EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), 595.2756, 1e-3);
  EXPECT_NEAR(pdf->page(1)->pageSizeF().height(), 200.5, 1e-3);
  // finish() closes the document, so a further page is a logic error and not a silent loss.
  EXPECT_THROW(doc.addPage(PdfPageSize::a4), std::logic_error);
}

TEST_F(PdfDocumentTest, RotatedAndLimitedText) {
  PdfDocument doc;
  doc.addPage(QSizeF(200, 200));
  const auto style = PdfFontService::textStyle();
  doc.drawText(QRectF(10, 10, 20, 180), "Rotated label", style, {Qt::AlignLeft | Qt::AlignTop, true, 0, 90});
  const double oneLine = doc.measureText("word", style).height();
  // drawText returns the height it used. The sentence needs more than two lines in a 60 point box,
  // so a height of two measured lines shows that the limit was applied.
  const double h =
      doc.drawText(QRectF(40, 10, 60, 100), "many words that will not fit on two short lines at all", style,
                   {Qt::AlignLeft, true, 2});
  EXPECT_NEAR(h, 2 * oneLine, 0.5);
  auto pdf = open(doc.finish());
  std::unique_ptr<Poppler::Page> page(pdf->page(0));
  const auto boxes = page->textList();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0]->text(), "Rotated");
  // Turned a quarter clockwise: the word runs down the page.
  EXPECT_GT(boxes[0]->boundingBox().height(), boxes[0]->boundingBox().width());
}

TEST_F(PdfDocumentTest, ImagesAreEmbedded) {
  PdfDocument doc;
  doc.addPage(QSizeF(100, 100));
  // An image of 4 by 2 scaled into the 100 point square becomes 100 by 50, centred from y = 25 to
  // y = 75. At 72 dpi one pixel is one point, so (50, 50) lies inside the red and (50, 10) above
  // it.
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  doc.drawImage(QRectF(0, 0, 100, 100), image, PdfImageFit::contain);
  auto pdf = open(doc.finish());
  const QImage shown = pdf->page(0)->renderToImage(72, 72);
  EXPECT_EQ(QColor(shown.pixel(50, 50)).red(), 255);
  EXPECT_EQ(QColor(shown.pixel(50, 10)), QColor(Qt::white)) << "contain leaves the box's top empty";
}

TEST_F(PdfDocumentTest, TablesFlowOntoMorePagesWithTheirHeader) {
  PdfDocument doc;
  PdfFlow flow(doc, PdfPageSize::a5, QMarginsF(24, 24, 24, 24));
  int decorated = 0;
  // The flow has already started its first page by the time this is registered, so the callback
  // counts only the later ones.
  flow.onNewPage([&decorated](PdfFlow&, int) { ++decorated; });
  PdfTable table;
  table.columns = {{"Roll", 1, Qt::AlignRight}, {"नाम", 3}};
  table.headerStyle = PdfFontService::textStyle(true);
  table.cellStyle = PdfFontService::textStyle();
  for (int i = 1; i <= 60; ++i) table.rows.push_back({QString::number(i), QStringLiteral("छात्र %1").arg(i)});
  flow.table(table);
  auto pdf = open(doc.finish());
  ASSERT_GE(pdf->numPages(), 2);
  EXPECT_EQ(decorated, pdf->numPages() - 1) << "every page after the first (started before onNewPage)";
  std::unique_ptr<Poppler::Page> second(pdf->page(1));
  const QStringList w = words(*second);
  ASSERT_GE(w.size(), 4);
  EXPECT_EQ(w.mid(0, 2), (QStringList{"Roll", "नाम"}));
  std::unique_ptr<Poppler::Page> last(pdf->page(pdf->numPages() - 1));
  // The last row reads as three words, because the name cell "छात्र 60" splits at its space.
  // Finding it on the last page shows that no rows were dropped at the breaks.
  EXPECT_EQ(words(*last).mid(words(*last).size() - 3), (QStringList{"60", "छात्र", "60"}));
}

TEST_F(PdfDocumentTest, LongParagraphBreaksBetweenLines) {
  PdfDocument doc;
  // The margins leave 180 by 100 points, too little for 80 words, so this single paragraph has to
  // be split between its lines.
  PdfFlow flow(doc, QSizeF(200, 120), QMarginsF(10, 10, 10, 10));
  QStringList all;
  for (int i = 0; i < 80; ++i) all << QStringLiteral("w%1").arg(i);
  flow.paragraph(all.join(' '), PdfFontService::textStyle());
  auto pdf = open(doc.finish());
  ASSERT_GE(pdf->numPages(), 2);
  QStringList read;
  for (int p = 0; p < pdf->numPages(); ++p) read << words(*std::unique_ptr<Poppler::Page>(pdf->page(p)));
  EXPECT_EQ(read, all) << "every word once, in order, across the pages";
}

TEST(Code128Test, RefusesWhatItCannotEncode) {
  EXPECT_TRUE(code128::moduleWidths("").empty());
  EXPECT_TRUE(code128::moduleWidths("नाम").empty());
  // Digits are packed in pairs, so the symbols are start, 12, 34 and check at 11 modules apiece,
  // plus a stop of 13: 44 + 13 = 57. One symbol per digit would give 6 * 11 + 13 = 79.
  const auto widths = code128::moduleWidths("1234");  // code set C: start, 2 data, check, stop
  int modules = 0;
  for (int w : widths) modules += w;
  EXPECT_EQ(modules, 4 * 11 + 13);
}

}  // namespace

namespace {

TEST_F(PdfDocumentTest, OutlineEntriesPointToPagesOrToNamedDestinations) {
  PdfDocument doc;
  for (int i = 0; i < 6; ++i) {
    doc.addPage(PdfPageSize::a4);
    // A destination belongs to the page being drawn. Index 3 is the fourth page, hence the 4
    // expected at the end.
    if (i == 3) doc.addDestination("chapter.four", {0, 120});
  }
  // Outline pages count from 1. The returned value identifies the entry and is passed as parent to
  // nest the next one beneath it.
  const int first = doc.addOutline("पहला अध्याय", 2);
  doc.addOutline("1.1 Inside", 3, first);
  doc.addOutlineToDestination("Chapter 2", "chapter.four");
  const QByteArray bytes = doc.finish();

  auto pdf = open(bytes);
  ASSERT_TRUE(pdf);
  const QVector<Poppler::OutlineItem> top = pdf->outline();
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0].name(), "पहला अध्याय");
  ASSERT_TRUE(top[0].destination());
  EXPECT_EQ(top[0].destination()->pageNumber(), 2);
  ASSERT_EQ(top[0].children().size(), 1);
  EXPECT_EQ(top[0].children()[0].name(), "1.1 Inside");
  EXPECT_EQ(top[0].children()[0].destination()->pageNumber(), 3);
  EXPECT_EQ(top[1].name(), "Chapter 2");
  ASSERT_TRUE(top[1].destination());
  int page = top[1].destination()->pageNumber();
  // An entry that points to a name may come back without a page number. The name is then looked up
  // in the document to find its page.
  if (page < 1) page = pdf->linkDestination(top[1].destination()->destinationName())->pageNumber();
  EXPECT_EQ(page, 4);
}

// An outline entry is refused with logic_error before the first page and after finish(), while
// page 0 in an open document is invalid_argument, because numbering starts at 1.
TEST_F(PdfDocumentTest, OutlineNeedsAPageAndAnOpenDocument) {
  PdfDocument doc;
  EXPECT_THROW(doc.addOutline("Early", 1), std::logic_error);
  doc.addPage(PdfPageSize::a5);
  EXPECT_THROW(doc.addOutline("Nowhere", 0), std::invalid_argument);
  doc.finish();
  EXPECT_THROW(doc.addOutline("Late", 1), std::logic_error);
  EXPECT_THROW(doc.addDestination("late"), std::logic_error);
}

}  // namespace
