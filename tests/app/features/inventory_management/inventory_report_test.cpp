// The inventory reports read back: the two sheets with the project's reader, the two PDFs with poppler
// (A4 pages, every line flowing onto more pages), each under its fixed name and handed to the share sheet.
#include "core/export/xlsx_reader.h"
#include "core/l10n/app_locale.h"
#include "features/inventory_management/data/services/inventory_report_service.h"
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

// Stands in for the share sheet by writing down what it is handed. Both lists grow in the same
// call, so texts.last() belongs to the same export as shared.last().
struct InventoryShares : ReportShareTarget {
  QStringList shared;
  QStringList texts;
  bool share(const QString& path, const QString& text) override {
    shared << path;
    texts << text;
    // True reports the hand-over as accepted, so the exports run as they would after a successful
    // share.
    return true;
  }
};

// The base fixture goes up first and comes down last, with the print fonts and the recording share
// target set up in between.
class InventoryReportTest : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    timetable_export_test::loadPrintFonts();
    // The target is set on the class, not on an object, so it outlasts the test unless TearDown
    // clears it.
    ErpExportService::setShareTarget(shares);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    // The language is shared by the whole process. Tests here switch to English, and the
    // half-rupee test reads a Hindi title without choosing a language, so Hindi is put back after
    // each test.
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  // Reads the exported file back from disk and returns a copy of the named sheet, since the
  // workbook dies with this call. A missing sheet records a failure and gives an empty one, so the
  // caller's cell checks fail instead of crashing.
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
  // The width is given by the caller, so a blank cell shows up as an invalid value in its place
  // and does not shorten the row.
  static QVariantList rowOf(const XlsxSheet& sheet, int row, int columns) {
    QVariantList out;
    for (int c = 0; c < columns; ++c) out << sheet.cell(row, c);
    return out;
  }
  static QByteArray bytesOf(const ShareOutcome& outcome) {
    QFile file(outcome.path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << outcome.path.toStdString();
    return file.readAll();
  }
  // The disposed flag is derived from the condition, so the two cannot disagree in these tests.
  // Tests that do not care about the category get a projector.
  static SchoolAsset asset(const QString& code, const QString& name, double cost, AssetCondition condition,
                           AssetCategory category = AssetCategory::projector) {
    SchoolAsset a;
    a.assetCode = code;
    a.name = name;
    a.purchaseCost = cost;
    a.condition = condition;
    a.isDisposed = condition == AssetCondition::disposed;
    a.category = category;
    a.assignedLocation = "Hall";
    return a;
  }
  InventoryReportService reports;
  std::shared_ptr<InventoryShares> shares = std::make_shared<InventoryShares>();
};

TEST_F(InventoryReportTest, AnEmptyListGivesZeroTotalsAndAHeaderOnlySheet) {
  AppLocale::setHindi(false);
  const ShareOutcome sheet = await(reports.exportTotalAssets({}));
  EXPECT_EQ(sheet.path, QDir(kit::documentsFolder()).filePath("total_assets.xlsx"));
  const XlsxSheet assets = sheetOf(sheet, "Assets");
  EXPECT_EQ(rowOf(assets, 0, 6), QVariantList({"Code", "Name", "Category", "Location", "Condition", "Cost"}));
  // Row 0 holds the headings, so an invalid cell at the start of row 1 means no asset row follows.
  EXPECT_FALSE(assets.cell(1, 0).isValid());
  // The text has to be read before the next export, which adds its own entry to the list.
  EXPECT_EQ(shares->texts.last(), "Total Assets Report");

  const ShareOutcome value = await(reports.exportAssetValue({}));
  EXPECT_EQ(value.path, QDir(kit::documentsFolder()).filePath("asset_value.pdf"));
  const PrintedPdf pdf(bytesOf(value));
  ASSERT_TRUE(pdf.ok());
  EXPECT_EQ(pdf.pages(), 1);
  // A4 in points: 210 mm * 72 / 25.4 = 595.2756 wide and 297 mm * 72 / 25.4 = 841.8898 high.
  EXPECT_NEAR(pdf.pageSize().width(), 595.2756, 0.001);
  EXPECT_NEAR(pdf.pageSize().height(), 841.8898, 0.001);
  EXPECT_TRUE(pdf.text().contains("Total Assets: 0")) << pdf.text().toStdString();
  EXPECT_TRUE(pdf.text().contains("Total Value: ₹0.00")) << pdf.text().toStdString();
  EXPECT_FALSE(pdf.text().contains("AST-"));
  EXPECT_EQ(shares->texts.last(), "ERP Report");
  // The inner check is made when qpdfProblems gives a value; without one it is skipped and the
  // test does not fail.
  if (const std::optional<QString> problems = qpdfProblems(pdf.bytes())) EXPECT_EQ(*problems, QString());
}

TEST_F(InventoryReportTest, AHalfRupeeRoundsAwayFromZeroInALineAndCountsWholeInTheTotal) {
  // 999.5 is exact in binary, so the rounding tested is a true tie: the line shows 1000 while the
  // total keeps 999.50. A total built from the rounded lines would read 1000.00.
  const ShareOutcome value = await(reports.exportAssetValue({asset("AST-48213", "Projector", 999.5, AssetCondition::good)}));
  const PrintedPdf pdf(bytesOf(value));
  ASSERT_TRUE(pdf.ok());
  EXPECT_TRUE(pdf.text().contains("AST-48213 — Projector: ₹1000")) << pdf.text().toStdString();
  EXPECT_TRUE(pdf.text().contains("Total Value: ₹999.50")) << pdf.text().toStdString();
  // The Hindi title prints as letters in the shared faces.
  EXPECT_TRUE(pdf.text().contains("संपत्ति मूल्य")) << pdf.text().toStdString();
  // In doubles 0.1 + 0.2 is slightly more than 0.3; the two fixed decimals hide that remainder.
  EXPECT_EQ(InventoryReportService::totalValue({asset("a", "a", 0.1, AssetCondition::good),
                                                asset("b", "b", 0.2, AssetCondition::good)}),
            "0.30");
}

TEST_F(InventoryReportTest, SixtyAssetsAreAllListedOverTwoPagesAndOnlyTheKeptOnesCount) {
  // Assets 51 to 60 are disposed. All 60 are listed and counted, but the value takes in the first
  // 50 alone: 50 * 100 = 5000.
  QList<SchoolAsset> assets;
  for (int i = 1; i <= 60; ++i)
    assets << asset(QStringLiteral("AST-%1").arg(i), QStringLiteral("Desk %1").arg(i), 100,
                    i > 50 ? AssetCondition::disposed : AssetCondition::good);
  const PrintedPdf pdf(bytesOf(await(reports.exportAssetValue(assets))));
  ASSERT_TRUE(pdf.ok());
  EXPECT_EQ(pdf.pages(), 2);
  QString all;
  for (int p = 0; p < pdf.pages(); ++p) {
    EXPECT_NEAR(pdf.pageSize(p).width(), 595.2756, 0.001);
    // The blank added after each page lets the search below, which ends in a blank, match the last
    // line of a page too.
    all += pdf.text(p) + " ";
  }
  EXPECT_TRUE(all.contains("Total Assets: 60"));
  EXPECT_TRUE(all.contains("Total Value: ₹5000.00")) << all.toStdString();
  // One arg(i) fills both %1 places. The blank after the amount keeps ₹100 from matching a longer
  // number such as ₹1000.
  for (int i = 1; i <= 60; ++i)
    EXPECT_TRUE(all.contains(QStringLiteral("AST-%1 — Desk %1: ₹100 ").arg(i))) << i;
  // Pages count from 0, so this finds the last asset on the second page.
  EXPECT_TRUE(pdf.text(1).contains("AST-60 — Desk 60"));
}

TEST_F(InventoryReportTest, TheDamagedSheetKeepsFairAndDamagedAssetsOnly) {
  // One asset for each of five conditions, so a filter that lets through one too many or too few
  // changes the row count.
  const QList<SchoolAsset> assets{asset("AST-1", "Bench", 500, AssetCondition::excellent),
                                  asset("AST-2", "Chair", 300, AssetCondition::fair, AssetCategory::furniture),
                                  asset("AST-3", "Board", 9000, AssetCondition::good),
                                  asset("AST-4", "Printer", 7000, AssetCondition::damaged, AssetCategory::printer),
                                  asset("AST-5", "Old PC", 100, AssetCondition::disposed)};
  const ShareOutcome out = await(reports.exportDamagedAssets(assets));
  EXPECT_EQ(out.path, QDir(kit::documentsFolder()).filePath("damaged_assets.xlsx"));
  const XlsxSheet sheet = sheetOf(out, "Damaged");
  EXPECT_EQ(rowOf(sheet, 0, 4), QVariantList({"Code", "Name", "Condition", "Location"}));
  EXPECT_EQ(rowOf(sheet, 1, 4), QVariantList({"AST-2", "Chair", "Fair", "Hall"}));
  EXPECT_EQ(rowOf(sheet, 2, 4), QVariantList({"AST-4", "Printer", "Damaged", "Hall"}));
  // Two of the five assets pass the filter and fill rows 1 and 2, so row 3 must be empty.
  EXPECT_FALSE(sheet.cell(3, 0).isValid());

  // Every asset in the total sheet, disposed ones too, with English labels and the cost as a number.
  AppLocale::setHindi(true);
  const XlsxSheet total = sheetOf(await(reports.exportTotalAssets(assets)), "Assets");
  EXPECT_EQ(rowOf(total, 2, 6), QVariantList({"AST-2", "Chair", "Furniture", "Hall", "Fair", 300.0}));
  // The header takes row 0, so row 5 is the fifth asset, the disposed one that the damaged sheet
  // left out.
  EXPECT_EQ(total.cell(5, 4), QVariant("Disposed"));
  // QVariant compares an integer and a double by value, so the row check above would accept
  // either; the type is checked on its own.
  EXPECT_EQ(total.cell(2, 5).typeId(), QMetaType::Double);
}

TEST_F(InventoryReportTest, AMaintenanceLineNamesTheTypeByItsMemberName) {
  AppLocale::setHindi(false);
  // A cost of 1500.5 is another exact half and prints as ₹1501 in the line.
  const AssetMaintenanceRecord repair{.assetName = "Printer", .type = MaintenanceType::repair,
                                      .description = "Roller changed", .cost = 1500.5,
                                      .performedAt = kit::LocalDateTime(2025, 3, 7)};
  QList<AssetMaintenanceRecord> jobs{repair};
  // With the repair this makes 45 jobs, enough to overflow one page. The last is Check 43, which
  // the final check looks for.
  for (int i = 0; i < 44; ++i) {
    AssetMaintenanceRecord job = repair;
    job.type = MaintenanceType::scheduled;
    job.description = QStringLiteral("Check %1").arg(i);
    jobs << job;
  }
  const ShareOutcome out = await(reports.exportMaintenanceReport(jobs));
  EXPECT_EQ(out.path, QDir(kit::documentsFolder()).filePath("maintenance_report.pdf"));
  const PrintedPdf pdf(bytesOf(out));
  ASSERT_TRUE(pdf.ok());
  EXPECT_TRUE(pdf.text().contains("Maintenance Report"));
  EXPECT_TRUE(pdf.text().contains("Printer — repair: Roller changed (₹1501)")) << pdf.text().toStdString();
  // The search minds case and the description has no such word, so a capital "Repair" could come
  // only from a display label used in place of the member name.
  EXPECT_FALSE(pdf.text().contains("Repair"));
  QString all;
  // A job may land on any page, so the pages are joined before the last one is looked for.
  for (int p = 0; p < pdf.pages(); ++p) all += pdf.text(p) + " ";
  EXPECT_GE(pdf.pages(), 2);
  EXPECT_TRUE(all.contains("scheduled: Check 43 (₹1501)"));
}

}  // namespace
