#pragma once

#include "core/people/parent_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

class AppPlugins;
class ParentExcelImportService;

// The parent import as the import page drives it; here, picking and parsing the file.
class ParentBulkImportService {
 public:
  ParentBulkImportService(const AppPlugins& plugins, const ParentExcelImportService& reader)
      : m_plugins(plugins), m_reader(reader) {}

  // The picked .xlsx, .xls or .csv file parsed into rows; none when the pick is cancelled or the file is
  // empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<ParentImportResult>> pickAndParse();

 private:
  const AppPlugins& m_plugins;
  const ParentExcelImportService& m_reader;
};

extern const kit::Provider<ParentBulkImportService> parentBulkImportServiceProvider;
