/*
 * Lays the parents out as a table, saves it and shares the saved file, whose outcome goes back to
 * the caller. The layout functions are static and touch no file, so the table can be built without
 * an export. The CSV carries four columns; the workbook adds children and address.
 */
#include "features/parent_management/data/parent_export_service.h"

#include <vector>

const kit::Provider<ParentExportService> parentExportServiceProvider{
    "parentExportServiceProvider", [](kit::Ref&) { return std::make_shared<ParentExportService>(); }};

QList<QStringList> ParentExportService::csvLines(const QList<ParentProfile>& parents) {
  QList<QStringList> lines{{"Name", "Mobile", "Relation", "Email"}};
  // A missing email becomes an empty cell, so each line keeps its four cells under the right
  // headings.
  for (const ParentProfile& p : parents) lines << QStringList{p.name, p.mobile, p.relation, p.email.value_or(QString())};
  return lines;
}

XlsxWorkbook ParentExportService::workbook(const QList<ParentProfile>& parents) {
  std::vector<QVariantList> rows;
  rows.reserve(static_cast<std::size_t>(parents.size()));
  for (const ParentProfile& p : parents) {
    // The cells follow the order of the heading list below; change both together.
    rows.push_back({p.name, p.mobile, p.relation, p.email.value_or(QString()), p.childIds.join(QStringLiteral(", ")),
                    p.address.value_or(QString())});
  }
  return ErpExportService::soleTableExcel(QStringLiteral("Parents"),
                                          {"Name", "Mobile", "Relation", "Email", "Children", "Address"}, rows);
}

QCoro::Task<ShareOutcome> ParentExportService::exportCsv(QList<ParentProfile> parents) {
  // The file must be saved first, since sharing works from its path.
  const QString path = co_await ErpExportService::saveCsv(csvLines(parents), kCsvFile);
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}

QCoro::Task<ShareOutcome> ParentExportService::exportExcel(QList<ParentProfile> parents) {
  const QString path = co_await ErpExportService::saveExcel(workbook(parents), kExcelFile);
  ShareOutcome shared = co_await ErpExportService::shareFile(path);
  co_return shared;
}
