/*
 * Checks the student ID card at three levels: the PDF drawn from a school and a student, the rule
 * on which image addresses may be fetched, and the page that previews and prints the card. PDFs
 * are parsed back with Poppler, so the checks read real page text and sizes, and the QR code is
 * decoded from a rendered image. The image tests run a local HTTP server. The page tests sign in
 * first and reach the page through openCard.
 */
#include "student_screens_fixture.h"

#include "core/pdf/pdf_font_service.h"
#include "core/school_context/data/record_images.h"
#include "features/student_management/data/student_id_card_service.h"

#include "support/http_test_server.h"
#include "support/qpdf_check.h"

#include <gtest/gtest.h>

#include <ZXing/ReadBarcode.h>
#include <poppler-qt6.h>

#include <QBuffer>
#include <QRegularExpression>

using namespace student_screens_test;

namespace {

class StudentIdCardTest : public StudentScreensTest {};

std::string decodeQr(const QImage& image) {
  // Lum means one gray byte per pixel, hence the conversion, and the row length is passed because
  // QImage pads its lines to four bytes. The view borrows the pixels, so `gray` must outlive it.
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                        int(gray.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  return QString::fromStdWString(ZXing::ReadBarcode(view, hints).text()).toStdString();
}

// Date of birth, blood group and section stay unset; the first test counts on the dashes that the
// first two give, and on section A appearing without being set.
StudentProfile priya() {
  StudentProfile s;
  s.id = "a";
  s.name = "Priya Sharma";
  s.studentIdCode = "GSS2026080001";
  s.className = "Class_8";
  s.rollNumber = "12";
  s.parentName = "Ramesh Sharma";
  s.parentMobile = "9876543210";
  return s;
}

}  // namespace

TEST_F(StudentIdCardTest, OneA4PageWithTheDetailsAndADecodableQr) {
  School school;
  school.name = "Govt. Senior Secondary School Rampur";
  school.village = "Rampur";
  // drawIdCard returns its bytes directly, not a task, so the fonts are awaited before it is
  // called.
  await([]() -> QCoro::Task<> { co_await PdfFontService::ensureLoaded(); }());
  const QByteArray pdf = StudentIdCardService::drawIdCard(school, priya(), {});
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->numPages(), 1);
  std::unique_ptr<Poppler::Page> page = doc->page(0);
  // A4 in points: 210 mm / 25.4 * 72 = 595.28 and 297 mm / 25.4 * 72 = 841.89.
  EXPECT_NEAR(page->pageSizeF().width(), 595.28, 0.01);
  EXPECT_NEAR(page->pageSizeF().height(), 841.89, 0.01);
  const QString text = page->text(QRectF());
  EXPECT_TRUE(text.contains("PRIYA SHARMA")) << text.toStdString();
  EXPECT_TRUE(text.contains("ID No.")) << text.toStdString();
  EXPECT_TRUE(text.contains("GSS2026080001"));
  EXPECT_TRUE(text.contains("Class 8 - A"));
  // No blood group (front and back) and no date of birth: dashes.
  EXPECT_GE(text.count(QRegularExpression(": ?-(\\s|$)")), 3) << text.toStdString();
  EXPECT_TRUE(text.contains("Ramesh Sharma"));
  const QImage image = page->renderToImage(300, 300);
  EXPECT_EQ(decodeQr(image), "GSS2026080001");
  LUMORA_EXPECT_QPDF_PASSES(pdf);
}

TEST_F(StudentIdCardTest, RecordAddressesOutsideTheRuleAreNeverFetched) {
  HttpTestServer server;
  int requests = 0;
  server.setHandler([&requests](const HttpRequestRecord&) {
    ++requests;
    return HttpReply{.status = 200, .body = "not an image"};
  });
  const ImageFetchOptions rule = recordImageFetchOptions(9199);
  EXPECT_FALSE(SchoolLogoService::admits(QUrl("http://example.invalid/l.png"), rule));
  EXPECT_FALSE(SchoolLogoService::admits(QUrl(server.baseUrl() + "/l.png"), rule));
  EXPECT_FALSE(SchoolLogoService::admits(QUrl("file:///etc/passwd"), rule));
  EXPECT_TRUE(SchoolLogoService::admits(QUrl("http://127.0.0.1:9199/o/x"), rule));
  EXPECT_TRUE(SchoolLogoService::admits(QUrl("https://example.org/l.png"), rule));
  EXPECT_FALSE(SchoolLogoService::admits(QUrl("http://127.0.0.1:9199/o/x"), recordImageFetchOptions(0)));

  School school;
  school.name = "school";
  // The server answers whatever it is asked, so a count of zero shows that no request was made,
  // not that one failed.
  school.logoUrl = server.baseUrl() + "/l.png";
  StudentProfile student = priya();
  student.photoUrl = "http://example.invalid/p.png";
  const StudentIdCardService cards(container->read(schoolLogoServiceProvider), rule);
  const QByteArray pdf = await(cards.buildIdCardPdf(school, student));
  EXPECT_EQ(requests, 0);
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
  ASSERT_TRUE(doc);
  const QString text = doc->page(0)->text(QRectF());
  // The initials stand in for the logo ("S", lower-case name) and the photo ("P").
  EXPECT_TRUE(text.contains("S")) << text.toStdString();
  EXPECT_TRUE(text.contains("P"));
}

TEST_F(StudentIdCardTest, OversizedImagesAreDropped) {
  HttpTestServer server;
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  server.setHandler([png](const HttpRequestRecord& r) {
    // 64 KiB against the 32 KiB limit below; the 8 by 8 PNG fits well under it.
    if (r.path == "/big") return HttpReply{.status = 200, .body = QByteArray(64 * 1024, 'x')};
    return HttpReply{.status = 200, .body = png};
  });
  // The server speaks plain HTTP, so its origin has to be allowed here, or the address would be
  // refused before the size counted.
  ImageFetchOptions options{.maxBytes = 32 * 1024, .plainHttpOrigin = QUrl(server.baseUrl())};
  const SchoolLogoService& fetcher = container->read(schoolLogoServiceProvider);
  EXPECT_FALSE(await(fetcher.fetch(QUrl(server.baseUrl() + "/big"), options)));
  const std::optional<QImage> image =
      await(fetchRecordImage(fetcher, options, server.baseUrl() + "/logo.png"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(8, 8));
}

TEST_F(StudentIdCardTest, PageShowsPrintsAndKeepsA4) {
  signIn("teacher");
  addSchool({{"schoolPhone", "01572-250000"}});
  StudentIdCardPage* page = openCard(priya());
  ASSERT_TRUE(page);
  ASSERT_FALSE(page->previewBytes().isEmpty());
  ASSERT_TRUE(pdfViewer->last());
  EXPECT_EQ(pdfViewer->last()->opened.size(), 1);
  // Letter is 612 points wide. The choice is remembered, yet the card is still drawn at the A4
  // width of 595.28.
  page->choosePageFormat("Letter");
  spinUntil([page] { return page->isPreviewReady(); }, 20000);
  EXPECT_EQ(page->pageFormat(), "Letter");
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(page->previewBytes());
  ASSERT_TRUE(doc);
  EXPECT_NEAR(doc->page(0)->pageSizeF().width(), 595.28, 0.01);

  await(StudentIdCardPage::print(QPointer<StudentIdCardPage>(page)));
  EXPECT_EQ(printing->jobs, QStringList({"ID_GSS2026080001"}));
}

TEST_F(StudentIdCardTest, MissingSchoolShowsSoAndButtonsDoNothing) {
  signIn("teacher");
  StudentIdCardPage* page = openCard(priya());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->messageText(), "School not found");
  // With no school added there is no card to print, so print must return without queuing a job.
  await(StudentIdCardPage::print(QPointer<StudentIdCardPage>(page)));
  EXPECT_TRUE(printing->jobs.isEmpty());
}
