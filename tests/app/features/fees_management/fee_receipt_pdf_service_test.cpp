// The A5 fee receipt: its lines, amounts, foot, page size, the Hindi heading and its file name.
#include "fees_fixture.h"

#include "core/l10n/app_locale.h"
#include "features/fees_management/data/fee_receipt_pdf_service.h"

#include <gtest/gtest.h>

namespace {

using namespace fees_test;

// Receipts are built straight from records in memory, so these tests need no sign-in and store no
// payment.
class FeeReceiptTest : public FeesTest {
 protected:
  static School school() {
    School s;
    s.id = "s1";
    s.name = "Govt Inter College Rampur";
    return s;
  }
  // No collector is set here, which is why the first receipt reads "Collected by: Office"; a test
  // that wants a name sets it on the returned payment.
  static FeePayment paid(double amount, double lateFee, double discount) {
    FeePayment p = payment("s1", amount, lateFee);
    p.studentName = "Asha Verma";
    p.discount = discount;
    p.receiptNo = "RCP-4821";
    p.paidAt = kit::LocalDateTime(2025, 7, 5, 18, 30);
    return p;
  }
};

TEST_F(FeeReceiptTest, ReceiptOfOnePaymentOnOneA5Page) {
  AppLocale::setHindi(false);
  FeeStructure fee = structure("f1", 12000, "Class_8");
  const QString path = await(FeeReceiptPdfService::generate(paid(1000, 30, 0), school(), fee));
  EXPECT_TRUE(path.endsWith("receipt_RCP-4821.pdf")) << path.toStdString();
  FeesReadPdf pdf(path);
  ASSERT_EQ(pdf.pages(), 1);
  // A5 is 148 by 210 mm; at 72 points to 25.4 mm that makes 419.5276 by 595.2756 points.
  EXPECT_NEAR(pdf.pageSize().width(), 419.5276, 1e-3);
  EXPECT_NEAR(pdf.pageSize().height(), 595.2756, 1e-3);
  // Text read from a PDF carries the layout's line breaks and runs of spaces; simplified() turns
  // each run into one space so the lines below can match.
  const QString text = pdf.text().simplified();
  // The total is amount plus late fee less discount: 1000 + 30 - 0 = 1030.
  for (const QString& line : {"FEE RECEIPT", "Govt Inter College Rampur", "Receipt: RCP-4821", "Student: Asha Verma",
                              "Fee: Annual Fee", "Mode: Cash / नकद", "Amount ₹1000.00", "Late Fee ₹30.00",
                              "Total Paid ₹1030.00", "Date: 5/7/2025", "Collected by: Office"}) {
    EXPECT_TRUE(text.contains(line)) << line.toStdString() << " not in: " << text.toStdString();
  }
  // A zero discount leaves its line out altogether, as a zero late fee does on the second receipt.
  EXPECT_FALSE(text.contains("Discount"));
  pdf.picture("fees_management/receipt_en");

  // A discount shows negative; a collector is named; in Hindi only the heading changes.
  AppLocale::setHindi(true);
  // Here the total is 1500 + 0 - 50 = 1450.
  FeePayment discounted = paid(1500, 0, 50);
  discounted.collectedBy = "Ravi Kumar";
  FeesReadPdf hindi(await(FeeReceiptPdfService::generate(discounted, school(), fee)));
  const QString hindiText = hindi.text().simplified();
  for (const QString& line : {"शुल्क रसीद", "Amount ₹1500.00", "Discount ₹-50.00", "Total Paid ₹1450.00",
                              "Collected by: Ravi Kumar"}) {
    EXPECT_TRUE(hindiText.contains(line)) << line.toStdString() << " not in: " << hindiText.toStdString();
  }
  EXPECT_FALSE(hindiText.contains("Late Fee"));
  EXPECT_FALSE(hindiText.contains("FEE RECEIPT"));
  hindi.picture("fees_management/receipt_hi");
}

TEST_F(FeeReceiptTest, AReceiptNumberCannotLeaveTheDocumentsFolder) {
  FeePayment p = paid(100, 0, 0);
  p.receiptNo = "../../etc/RCP-1";
  // Only the name is built and no PDF is written; without a slash in it, the "../../" of the
  // number cannot lead to another folder.
  const QString name = FeeReceiptPdfService::fileName(p);
  EXPECT_FALSE(name.contains('/')) << name.toStdString();
  EXPECT_TRUE(name.startsWith("receipt_") && name.endsWith(".pdf"));
}

}  // namespace
