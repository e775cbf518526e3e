#pragma once

#include "core/people/student_import_row.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

class AppPlugins;

// The student import as the import page drives it; here, picking and parsing the file.
class StudentBulkImportService {
 public:
  explicit StudentBulkImportService(const AppPlugins& plugins) : m_plugins(plugins) {}

  // The picked .xlsx, .xls or .csv file parsed into rows; none when the pick is cancelled or the file is
  // empty. A file that cannot be read fails with ImportFileError.
  QCoro::Task<std::optional<StudentImportResult>> pickAndParse();

 private:
  const AppPlugins& m_plugins;
};

extern const kit::Provider<StudentBulkImportService> studentBulkImportServiceProvider;
