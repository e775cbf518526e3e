#include "features/student_management/data/student_bulk_import_service.h"

#include "core/people/import_file_pick.h"
#include "core/platform/app_plugins.h"
#include "features/student_management/data/student_excel_import_service.h"

QCoro::Task<std::optional<StudentImportResult>> StudentBulkImportService::pickAndParse() {
  std::optional<PickedImportFile> file = co_await pickImportFile(m_plugins);
  if (!file) co_return std::nullopt;
  StudentImportResult parsed =
      co_await parseImportFile<StudentImportResult>(std::move(*file), &StudentExcelImportService::parseBytes);
  co_return parsed;
}

const kit::Provider<StudentBulkImportService> studentBulkImportServiceProvider{
    "studentBulkImportServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<StudentBulkImportService>(ref.read(appPluginsProvider)); }};
