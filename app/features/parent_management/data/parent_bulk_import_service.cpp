#include "features/parent_management/data/parent_bulk_import_service.h"

#include "core/people/import_file_pick.h"
#include "core/platform/app_plugins.h"
#include "features/parent_management/data/parent_excel_import_service.h"

QCoro::Task<std::optional<ParentImportResult>> ParentBulkImportService::pickAndParse() {
  std::optional<PickedImportFile> file = co_await pickImportFile(m_plugins);
  if (!file) co_return std::nullopt;
  // The reader holds no state, so a copy of it parses on the worker.
  auto parse = [reader = m_reader](const QByteArray& bytes, const QString& name) {
    return reader.parseBytes(bytes, name);
  };
  ParentImportResult parsed = co_await parseImportFile<ParentImportResult>(std::move(*file), parse);
  co_return parsed;
}

const kit::Provider<ParentBulkImportService> parentBulkImportServiceProvider{
    "parentBulkImportServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<ParentBulkImportService>(ref.read(appPluginsProvider),
                                                       ref.read(parentExcelImportServiceProvider));
    }};
