#pragma once

#include "core/people/staff_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

class AppPlugins;

// The teacher and staff import as the import page drives it; here, picking and parsing the file.
class StaffBulkImportService {
 public:
  explicit StaffBulkImportService(const AppPlugins& plugins) : m_plugins(plugins) {}

  // The picked .xlsx, .xls or .csv file parsed into rows of `kind`; none when the pick is cancelled or
  // the file is empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<StaffImportResult>> pickAndParse(PersonnelImportKind kind);

 private:
  const AppPlugins& m_plugins;
};

extern const kit::Provider<StaffBulkImportService> staffBulkImportServiceProvider;
