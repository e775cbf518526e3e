/*
 * Turns lists of assets or maintenance jobs into a spreadsheet or a PDF, saves it and passes the
 * saved path on to be shared. Each export is a chain of awaits in that order, so a step that
 * throws leaves the later ones undone. The builders are static and work only on their arguments,
 * which lets the PDF ones run on a worker thread. No builder drops an asset for its isDisposed
 * flag; that flag matters only to the value sum.
 */
#include "features/inventory_management/data/services/inventory_report_service.h"

#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/worker.h"

#include <QVariantList>

#include <utility>
#include <vector>

const kit::Provider<InventoryReportService> inventoryReportServiceProvider{
    "inventoryReportServiceProvider", [](kit::Ref&) { return std::make_shared<InventoryReportService>(); }};

namespace {

constexpr double kInventoryReportMargin = 40;
const QString kInventoryReportSubtitle = QStringLiteral("School");

// Both PDFs get their page setup here, so they share one paper size and equal margins. The
// document stays the caller's, which calls finish on it once everything has been added.
PdfFlow inventoryReportFlow(PdfDocument& pdf) {
  return PdfFlow(pdf, PdfPageSize::a4,
                 QMarginsF(kInventoryReportMargin, kInventoryReportMargin, kInventoryReportMargin,
                           kInventoryReportMargin));
}

}  // namespace

// The cost is printed without decimals while totalValue keeps two, so the printed lines need not
// add up exactly to the printed total.
QString InventoryReportService::assetLine(const SchoolAsset& asset) {
  return asset.assetCode + QStringLiteral(" — ") + asset.name + QStringLiteral(": ₹") + kit::fixed(asset.purchaseCost, 0);
}

// Uses the stored type name, not a label, so the word stays "repair" in either app language.
QString InventoryReportService::maintenanceLine(const AssetMaintenanceRecord& record) {
  return record.assetName + QStringLiteral(" — ") + MaintenanceTypeX::name(record.type) + QStringLiteral(": ") +
         record.description + QStringLiteral(" (₹") + kit::fixed(record.cost, 0) + QStringLiteral(")");
}

// Adds in whole paise so that fractions of a double do not drift over a long list: 32000.50 and
// 1500.25 become 3200050 + 150025 = 3350075 paise, printed as "33500.75". An empty list gives
// zero.
QString InventoryReportService::totalValue(const QList<SchoolAsset>& assets) {
  qint64 paise = 0;
  for (const SchoolAsset& a : assets) {
    if (!a.isDisposed) paise += kit::paiseOf(a.purchaseCost);
  }
  return kit::fixed(kit::rupeesOf(paise), 2);
}

// Cells must follow the order of the headings passed below. The English labels keep the sheet the
// same whatever the app language, and the cost goes in unformatted.
XlsxWorkbook InventoryReportService::totalAssetsWorkbook(const QList<SchoolAsset>& assets) {
  std::vector<QVariantList> rows;
  rows.reserve(size_t(assets.size()));
  for (const SchoolAsset& a : assets) {
    rows.push_back({a.assetCode, a.name, AssetCategoryX::english(a.category), a.assignedLocation,
                    AssetConditionX::english(a.condition), a.purchaseCost});
  }
  return ErpExportService::tableExcel(QStringLiteral("Assets"),
                                      {"Code", "Name", "Category", "Location", "Condition", "Cost"}, rows);
}

XlsxWorkbook InventoryReportService::damagedAssetsWorkbook(const QList<SchoolAsset>& assets) {
  std::vector<QVariantList> rows;
  for (const SchoolAsset& a : assets) {
    // Fair assets count as damaged here too. An asset whose condition is disposed is left out.
    if (a.condition != AssetCondition::damaged && a.condition != AssetCondition::fair) continue;
    rows.push_back({a.assetCode, a.name, AssetConditionX::english(a.condition), a.assignedLocation});
  }
  return ErpExportService::tableExcel(QStringLiteral("Damaged"), {"Code", "Name", "Condition", "Location"}, rows);
}

QByteArray InventoryReportService::assetValuePdf(const QString& title, const QList<SchoolAsset>& assets) {
  PdfDocument pdf;
  PdfFlow flow = inventoryReportFlow(pdf);
  flow.add(ErpExportService::reportHeader(title, kInventoryReportSubtitle));
  const PdfTextStyle line = PdfFontService::textStyle();
  // Counts the whole list, disposed assets included, while the value below leaves them out.
  flow.paragraph(QStringLiteral("Total Assets: ") + QString::number(assets.size()), line);
  flow.paragraph(QStringLiteral("Total Value: ₹") + totalValue(assets), PdfFontService::textStyle(true, std::nullopt, 16));
  flow.space(12);
  for (const SchoolAsset& a : assets) flow.paragraph(assetLine(a), line);
  return pdf.finish();
}

QByteArray InventoryReportService::maintenancePdf(const QString& title, const QList<AssetMaintenanceRecord>& records) {
  PdfDocument pdf;
  PdfFlow flow = inventoryReportFlow(pdf);
  flow.add(ErpExportService::reportHeader(title, kInventoryReportSubtitle));
  const PdfTextStyle line = PdfFontService::textStyle();
  for (const AssetMaintenanceRecord& r : records) {
    flow.paragraph(maintenanceLine(r), line);
    flow.space(6);
  }
  return pdf.finish();
}

// The list is taken by value so that the coroutine holds its own copy while it is suspended.
QCoro::Task<ShareOutcome> InventoryReportService::exportTotalAssets(QList<SchoolAsset> assets) {
  const QString path = co_await ErpExportService::saveExcel(totalAssetsWorkbook(assets), kTotalFile);
  co_return co_await ErpExportService::shareFile(path, QStringLiteral("Total Assets Report"));
}

QCoro::Task<ShareOutcome> InventoryReportService::exportDamagedAssets(QList<SchoolAsset> assets) {
  const QString path = co_await ErpExportService::saveExcel(damagedAssetsWorkbook(assets), kDamagedFile);
  co_return co_await ErpExportService::shareFile(path);
}

QCoro::Task<ShareOutcome> InventoryReportService::exportAssetValue(QList<SchoolAsset> assets) {
  co_await PdfFontService::ensureLoaded();
  // The title is translated while the closure is built, before the worker starts, so the drawing
  // itself never asks for the language. Moving the list in gives the closure its own data, with
  // nothing shared with the caller.
  auto drawing = [title = ::tr("Asset Value Report", "संपत्ति मूल्य"), assets = std::move(assets)] {
    return assetValuePdf(title, assets);
  };
  const QByteArray bytes = co_await kit::onWorker(std::move(drawing));
  const QString path = co_await ErpExportService::savePdfBytes(bytes, kValueFile);
  co_return co_await ErpExportService::shareFile(path);
}

QCoro::Task<ShareOutcome> InventoryReportService::exportMaintenanceReport(QList<AssetMaintenanceRecord> records) {
  co_await PdfFontService::ensureLoaded();
  // Title and records are fixed in the closure before the worker runs, as in exportAssetValue.
  auto drawing = [title = ::tr("Maintenance Report", "रखरखाव"), records = std::move(records)] {
    return maintenancePdf(title, records);
  };
  const QByteArray bytes = co_await kit::onWorker(std::move(drawing));
  const QString path = co_await ErpExportService::savePdfBytes(bytes, kMaintenanceFile);
  co_return co_await ErpExportService::shareFile(path);
}
