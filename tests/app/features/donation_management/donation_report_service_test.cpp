// The donation reports read back: the spreadsheets with the project's reader, the statistics page with
// poppler; each written under its fixed name, replacing the last one, and handed to the share sheet.
#include "core/export/xlsx_reader.h"
#include "core/l10n/app_locale.h"
#include "features/donation_management/data/services/donation_report_service.h"
#include "kit/paths.h"

#include "../timetable/export/printed_pdf.h"
#include "support/app_fixture.h"
#include "support/qpdf_check.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

using namespace lumora::test;
using timetable_export_test::PrintedPdf;

// Stands in for the system share sheet. It keeps each path it is given and answers true, which is
// why the tests can expect handedOver and count the exports.
struct DonationShares : ReportShareTarget {
  QStringList shared;
  bool share(const QString& path, const QString&) override {
    shared << path;
    return true;
  }
};

// Runs the report service against a recording share target. Both the target and the app language
// are set through static calls, so they outlive a single test: TearDown clears the target and puts
// the language back to Hindi before the base fixture is taken down.
class DonationReportServiceTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    timetable_export_test::loadPrintFonts();
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  // Reads the exported file back and returns a copy of the named sheet. If the file can't be read
  // or has no such sheet, the test is marked failed and an empty sheet comes back, so the caller
  // carries on with mismatching cells instead of stopping here.
  static XlsxSheet sheetOf(const ShareOutcome& outcome, const QString& name) {
    const XlsxReadResult read = readXlsxFile(outcome.path);
    EXPECT_TRUE(read.workbook) << read.error.toStdString();
    if (read.workbook) {
      for (const XlsxSheet& s : read.workbook->sheets()) {
        if (s.name() == name) return s;
      }
    }
    ADD_FAILURE() << "no sheet " << name.toStdString();
    return XlsxSheet(name);
  }
  // Rows and columns count from 0; row 0 holds the headings and row 1 the first record.
  static QVariantList rowOf(const XlsxSheet& sheet, int row, int columns) {
    QVariantList out;
    for (int c = 0; c < columns; ++c) out << sheet.cell(row, c);
    return out;
  }
  DonationReportService reports;
  std::shared_ptr<DonationShares> shares = std::make_shared<DonationShares>();
};

TEST_F(DonationReportServiceTest, TheDonorSheetListsEachDonationUnderItsShownName) {
  const ShareOutcome empty = await(reports.exportDonorReport({}));
  EXPECT_EQ(empty.path, QDir(kit::documentsFolder()).filePath("donor_report.xlsx"));
  EXPECT_TRUE(empty.handedOver);
  const XlsxSheet header = sheetOf(empty, "Donors");
  EXPECT_EQ(rowOf(header, 0, 6), QVariantList({"Name", "City", "Amount", "Date", "Purpose", "Receipt"}));
  // An export without donations still writes the headings, and an invalid cell below them shows
  // that no data row followed.
  EXPECT_FALSE(header.cell(1, 0).isValid());

  DonationRecord shown;
  shown.donorName = "Asha Verma";
  shown.city = "Jaipur";
  shown.amount = 1250.5;
  shown.purpose = "Library";
  shown.receiptNumber = "DON-2026-000041";
  shown.donatedAt = kit::LocalDateTime(2026, 3, 5, 10, 30);
  // Copied from the shown donor, so the purpose stays "Library" in both rows.
  DonationRecord hidden = shown;
  hidden.donorName = "Ravi";
  hidden.showPublicly = false;
  hidden.city = "Kota";
  hidden.amount = 500;
  hidden.receiptNumber = "DON-2026-000042";
  hidden.donatedAt = kit::LocalDateTime(2026, 12, 25);
  for (bool hindi : {true, false}) {
    AppLocale::setHindi(hindi);
    const ShareOutcome out = await(reports.exportDonorReport({shown, hidden}));
    const XlsxSheet sheet = sheetOf(out, "Donors");
    EXPECT_EQ(rowOf(sheet, 1, 6),
              QVariantList({"Asha Verma", "Jaipur", 1250.5, "5/3/2026", "Library", "DON-2026-000041"}));
    // Hiding a donor replaces the name alone: city, amount, date and receipt number are still
    // listed.
    EXPECT_EQ(rowOf(sheet, 2, 6), QVariantList({hindi ? "गुमनाम दाता" : "Anonymous Donor", "Kota", 500.0,
                                                "25/12/2026", "Library", "DON-2026-000042"}));
    // QVariant compares numbers across types, so an integer 500 would pass the row check above;
    // the cell's type needs its own check.
    EXPECT_EQ(sheet.cell(2, 2).typeId(), QMetaType::Double);
  }
  // One share for the empty export and one for each language.
  EXPECT_EQ(shares->shared.size(), 3);
}

TEST_F(DonationReportServiceTest, AnExpenseWithoutASchoolIsForAll) {
  // No schoolId is set here, which the sheet shows as "All"; the copy below differs only in having
  // one, and that id is written as it is.
  UtilizationRecord all{.projectName = "Smart board",
                        .description = "Two boards",
                        .amount = 15000,
                        .expenseDate = kit::LocalDateTime(2026, 1, 9)};
  UtilizationRecord one = all;
  one.schoolId = "school_007";
  const ShareOutcome out = await(reports.exportUtilizationReport({all, one}));
  EXPECT_EQ(out.path, QDir(kit::documentsFolder()).filePath("utilization_report.xlsx"));
  const XlsxSheet sheet = sheetOf(out, "Utilization");
  EXPECT_EQ(rowOf(sheet, 0, 5), QVariantList({"Project", "Description", "Amount", "Date", "School"}));
  EXPECT_EQ(rowOf(sheet, 1, 5), QVariantList({"Smart board", "Two boards", 15000.0, "9/1/2026", "All"}));
  EXPECT_EQ(sheet.cell(2, 4), QVariant("school_007"));
  // A later export replaces the file.
  const XlsxSheet empty = sheetOf(await(reports.exportUtilizationReport({})), "Utilization");
  EXPECT_FALSE(empty.cell(1, 0).isValid());
}

TEST_F(DonationReportServiceTest, TheStatisticsPageIsOneA4PageWithTheSignedBalance) {
  // More was spent than raised: 12000 - 15000.5 = -3000.5. The page must keep the minus sign, and
  // both halves round away from zero, 15000.5 to 15001 and -3000.5 to -3001.
  const DonationStats stats{.raisedTotal = 12000,
                            .donorTotal = 7,
                            .activeCampaignTotal = 2,
                            .utilizedTotal = 15000.5,
                            .balance = -3000.5};
  const ShareOutcome out = await(reports.exportMonthlyPdf("Monthly Report", stats));
  EXPECT_EQ(out.path, QDir(kit::documentsFolder()).filePath("donation_report.pdf"));
  QFile file(out.path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const PrintedPdf pdf(file.readAll());
  ASSERT_TRUE(pdf.ok());
  ASSERT_EQ(pdf.pages(), 1);
  // A4 in PDF points, 72 to the inch: 210 mm is 595.276 and 297 mm is 841.89.
  EXPECT_NEAR(pdf.pageSize().width(), 595.276, 0.01);
  EXPECT_NEAR(pdf.pageSize().height(), 841.89, 0.01);
  const QString text = pdf.text();
  for (const char* line : {"Monthly Report", "Lumora NGO", "Total Donations: ₹12000", "Donors: 7",
                           "Utilized: ₹15001", "Balance: ₹-3001"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << " in: " << text.toStdString();
  }
  EXPECT_EQ(shares->shared, QStringList({out.path}));
  // The check counts only when qpdfProblems returns a value; an empty string then means it found
  // nothing to report.
  if (const std::optional<QString> problems = qpdfProblems(pdf.bytes())) EXPECT_EQ(*problems, QString());
  pdf.picture("donation_report");
}

}  // namespace
