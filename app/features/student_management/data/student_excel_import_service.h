#pragma once

#include "core/people/import_sheet.h"
#include "core/people/student_import_row.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns a picked student file (.xlsx workbook or UTF-8 CSV) into rows, one per non-blank line after the
// header, with the student normalisations. It judges nothing: every row starts without errors.
class StudentExcelImportService {
 public:
  // Chooses the reader by the file name: ".csv" as CSV, ".xlsx"/".xls" as a workbook, any other name as
  // a workbook first and CSV when that fails. Throws ImportFileError when the file cannot be read.
  static StudentImportResult parseBytes(const QByteArray& bytes, const QString& fileName);

 private:
  static StudentImportResult _parseExcel(const QByteArray& bytes, const QString& fileName);
  static StudentImportResult _parseCsv(const QByteArray& bytes, const QString& fileName);
  static StudentImportResult _buildResult(const ImportSheet::Grid& grid, const QString& fileName);
  static QHash<QString, int> _mapColumns(const QStringList& header);
  static bool _parseBool(const QString& cell);
  static QString _normalizeClass(const QString& cell);
};
