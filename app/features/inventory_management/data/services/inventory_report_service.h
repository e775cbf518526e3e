#pragma once

#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "features/inventory_management/domain/models/inventory_models.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// The inventory's four reports, each written into the documents folder under its fixed name (replacing
// the last one) and then shared: every asset as a spreadsheet, the asset value PDF, the damaged assets
// spreadsheet and the maintenance PDF. The PDFs list every asset or job, flowing onto more A4 pages, and
// are drawn off the UI thread. Nothing is caught: a failed load of the faces, encode, write or share
// reaches the caller.
class InventoryReportService {
 public:
  static inline const QString kTotalFile = QStringLiteral("total_assets.xlsx");
  static inline const QString kValueFile = QStringLiteral("asset_value.pdf");
  static inline const QString kDamagedFile = QStringLiteral("damaged_assets.xlsx");
  static inline const QString kMaintenanceFile = QStringLiteral("maintenance_report.pdf");

  QCoro::Task<ShareOutcome> exportTotalAssets(QList<SchoolAsset> assets);
  QCoro::Task<ShareOutcome> exportAssetValue(QList<SchoolAsset> assets);
  QCoro::Task<ShareOutcome> exportDamagedAssets(QList<SchoolAsset> assets);
  QCoro::Task<ShareOutcome> exportMaintenanceReport(QList<AssetMaintenanceRecord> records);

  // The documents the exports write. The faces must be loaded before a PDF is drawn; `title` is the
  // heading in the language of the moment.
  static XlsxWorkbook totalAssetsWorkbook(const QList<SchoolAsset>& assets);
  static XlsxWorkbook damagedAssetsWorkbook(const QList<SchoolAsset>& assets);
  static QByteArray assetValuePdf(const QString& title, const QList<SchoolAsset>& assets);
  static QByteArray maintenancePdf(const QString& title, const QList<AssetMaintenanceRecord>& records);
  // "AST-48213 — Projector: ₹32000".
  static QString assetLine(const SchoolAsset& asset);
  // "Projector — repair: Lamp changed (₹1500)".
  static QString maintenanceLine(const AssetMaintenanceRecord& record);
  // The sum of the costs of assets not disposed, with two decimals ("32000.50").
  static QString totalValue(const QList<SchoolAsset>& assets);
};

extern const kit::Provider<InventoryReportService> inventoryReportServiceProvider;
