// The donor's receipt and certificate read back with poppler (and pdfinfo for the page size), and the
// scan-to-donate texts.
#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "features/donation_management/data/services/donation_certificate_service.h"
#include "kit/paths.h"

#include "../timetable/export/printed_pdf.h"
#include "support/app_fixture.h"
#include "support/pdf_info.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace lumora::test;
using timetable_export_test::PrintedPdf;

// Each test has `documents` write a PDF, opens the file at the returned path and judges the text
// printed in it, so the assertions depend on what a donor can read and not on how the layout is
// built. Print fonts are loaded before each test, and the language is put back afterwards because
// the tests switch it.
class DonationDocumentsTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    timetable_export_test::loadPrintFonts();
  }
  void TearDown() override {
    // The language is set through a static call and outlives the test object, so a test that chose
    // English would otherwise pass it on to the next one.
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  // A fixed receipt number makes the file names and the verification text predictable. No
  // qrVerificationCode or impactMessage is set here; the certificate test adds both itself.
  static DonationRecord donation() {
    DonationRecord d;
    d.donorName = "Meera Joshi";
    d.city = "Udaipur";
    d.amount = 2500;
    d.category = DonationCategory::smartClassroom;
    d.receiptNumber = "DON-2026-004082";
    d.donatedAt = kit::LocalDateTime(2026, 1, 5, 11, 30);
    return d;
  }
  static PrintedPdf read(const QString& path) {
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. If
    // the file does not open, the failure is recorded and an empty byte array goes on to
    // PrintedPdf.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return PrintedPdf(f.readAll());
  }
  DonationCertificateService documents{QStringLiteral("NGO/REG/2019/0042")};
};

TEST_F(DonationDocumentsTest, TheReceiptPrintsTheDonationsRows) {
  AppLocale::setHindi(false);
  const struct {
    double amount;
    QString city;
    const char* printed;
  } cases[] = {{2500, "Udaipur", "₹2500.00"}, {99.5, "", "₹99.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    DonationRecord d = donation();
    d.amount = c.amount;
    d.city = c.city;
    const QString path = await(documents.generateReceipt(d));
    // Both cases share one receipt number and so one path. The second read must therefore find the
    // second document there, with ₹99.50 in it.
    EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("receipt_DON-2026-004082.pdf"));
    const PrintedPdf pdf = read(path);
    ASSERT_TRUE(pdf.ok());
    EXPECT_EQ(pdf.pages(), 1);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(c.printed)) << text.toStdString();
    EXPECT_TRUE(text.contains("5/1/2026")) << text.toStdString();
    // The label is expected exactly when the record has a city: an empty one drops the row and
    // does not print a bare label.
    EXPECT_EQ(text.contains("City"), !c.city.isEmpty()) << text.toStdString();
    EXPECT_TRUE(text.contains("DONATION RECEIPT"));
    EXPECT_TRUE(text.contains("Reg: NGO/REG/2019/0042")) << text.toStdString();
    // donation() sets no verification code, yet the receipt must print one that ends in the
    // receipt number.
    EXPECT_TRUE(text.contains("TESSARO|cert|ngo_001|DON-2026-004082")) << text.toStdString();
    EXPECT_TRUE(text.contains("Smart Classroom / स्मार्ट कक्षा")) << text.toStdString();
    EXPECT_FALSE(text.contains("This is to certify"));
    // A4 is 210 x 297 mm; at 72 points to the inch, 210 / 25.4 * 72 gives 595.276.
    EXPECT_EQ(pdfinfoPageSize(path), "595.276 x 841.89 pts (A4)");
  }
}

TEST_F(DonationDocumentsTest, OnlyTheCertificateNamesTheDonorInItsParagraph) {
  AppLocale::setHindi(false);
  DonationRecord d = donation();
  d.qrVerificationCode = "TESSARO|cert|ngo_001|DON-2026-004082";
  d.impactMessage = "Your donation helped purchase 12 books for the library.";
  const QString path = await(documents.generateThankYouCertificate(d));
  EXPECT_EQ(path, QDir(kit::documentsFolder()).filePath("certificate_DON-2026-004082.pdf"));
  const QString text = read(path).text();
  EXPECT_TRUE(text.contains("THANK YOU CERTIFICATE"));
  EXPECT_TRUE(text.contains("This is to certify that Meera Joshi has generously contributed")) << text.toStdString();
  EXPECT_TRUE(text.contains("12 books")) << text.toStdString();
  EXPECT_EQ(pdfinfoPageSize(path), "595.276 x 841.89 pts (A4)");
}

TEST_F(DonationDocumentsTest, InHindiTheTitleAndFirstLabelsAreHindiAndDateStaysEnglish) {
  AppLocale::setHindi(true);
  const QString path = await(documents.generateReceipt(donation()));
  const PrintedPdf pdf = read(path);
  const QString text = pdf.text();
  EXPECT_TRUE(text.contains("दान रसीद")) << text.toStdString();
  EXPECT_TRUE(text.contains("रसीद")) << text.toStdString();
  EXPECT_TRUE(text.contains("Date")) << text.toStdString();
  EXPECT_TRUE(text.contains("Purpose")) << text.toStdString();
  EXPECT_TRUE(text.contains("Category")) << text.toStdString();
  EXPECT_FALSE(text.contains("DONATION RECEIPT"));
  EXPECT_FALSE(pdf.picture("donation_receipt_hindi", 90).isEmpty());
}

TEST(DonationQrPayload, CampaignBeforeSchoolBeforeGeneral) {
  // Both ids are given here, so this call is the one that fixes the precedence: the school is left
  // out of the payload altogether.
  EXPECT_EQ(DonationCertificateService::donationQrPayload(QString("c1"), QString("school_002")),
            "TESSARO|donate|ngo_001|campaign|c1");
  EXPECT_EQ(DonationCertificateService::donationQrPayload(std::nullopt, QString("school_002")),
            "TESSARO|donate|ngo_001|school|school_002");
  EXPECT_EQ(DonationCertificateService::donationQrPayload(std::nullopt, std::nullopt), "TESSARO|donate|ngo_001|general");
}

}  // namespace
