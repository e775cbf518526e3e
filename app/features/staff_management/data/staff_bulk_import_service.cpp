#include "features/staff_management/data/staff_bulk_import_service.h"

#include "core/people/import_file_pick.h"
#include "core/platform/app_plugins.h"
#include "features/staff_management/data/staff_excel_import_service.h"

QCoro::Task<std::optional<StaffImportResult>> StaffBulkImportService::pickAndParse(PersonnelImportKind kind) {
  std::optional<PickedImportFile> file = co_await pickImportFile(m_plugins);
  if (!file) co_return std::nullopt;
  auto parse = [kind](const QByteArray& bytes, const QString& name) {
    return StaffExcelImportService::parseBytes(bytes, name, kind);
  };
  StaffImportResult parsed = co_await parseImportFile<StaffImportResult>(std::move(*file), parse);
  co_return parsed;
}

const kit::Provider<StaffBulkImportService> staffBulkImportServiceProvider{
    "staffBulkImportServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<StaffBulkImportService>(ref.read(appPluginsProvider)); }};
