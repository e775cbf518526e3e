#pragma once

#include "core/export/xlsx_workbook.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Bounds on what a spreadsheet from outside may make the reader do.
struct XlsxLimits {
  int maxEntries = 10'000;
  qint64 maxEntryBytes = 64ll << 20;   // uncompressed, per part read
  qint64 maxTotalBytes = 256ll << 20;  // uncompressed, all parts read together
};

struct XlsxReadResult {
  std::optional<XlsxWorkbook> workbook;
  QString error;  // set when there is no workbook
};

// Reads an .xlsx package: its sheets in workbook order with their cells (numbers as double, shared and
// inline strings as text, booleans as bool, formula cells as their cached value). Never evaluates formulas.
XlsxReadResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits = {});
XlsxReadResult readXlsxFile(const QString& path, const XlsxLimits& limits = {});
