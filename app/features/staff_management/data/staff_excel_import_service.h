#pragma once

#include "core/people/import_sheet.h"
#include "core/people/staff_import_row.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns a picked teacher or staff file (.xlsx workbook or UTF-8 CSV) into rows of the given kind. The
// subject and class-teacher columns are read for teachers only.
class StaffExcelImportService {
 public:
  // ".csv" is read as CSV, any other name as a workbook. Throws ImportFileError when the file cannot be
  // read.
  static StaffImportResult parseBytes(const QByteArray& bytes, const QString& fileName, PersonnelImportKind kind);

 private:
  static StaffImportResult _parseExcel(const QByteArray& bytes, const QString& fileName, PersonnelImportKind kind);
  static StaffImportResult _parseCsv(const QByteArray& bytes, const QString& fileName, PersonnelImportKind kind);
  static StaffImportResult _buildResult(const ImportSheet::Grid& grid, const QString& fileName,
                                        PersonnelImportKind kind);
  static QHash<QString, int> _mapColumns(const QStringList& header, PersonnelImportKind kind);
};
