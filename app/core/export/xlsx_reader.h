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
  // Cells holding a value, all sheets together (and entries of the shared string table): room for the
  // largest bulk import (5,000 rows of 40 columns) five times over. Tiny cells inside the byte limits
  // would otherwise cost far more memory than their bytes.
  qint64 maxCells = 1'000'000;
};

// Why a package gave no workbook.
enum class XlsxReadFailure {
  none,
  notWorkbook,   // no ZIP package at all (an .xls file of the older format is one)
  beyondLimits,  // more entries, bytes or cells than the limits allow
  damaged,       // a ZIP package whose parts are missing or broken
};

struct XlsxReadResult {
  std::optional<XlsxWorkbook> workbook;
  QString error;  // set when there is no workbook
  XlsxReadFailure failure = XlsxReadFailure::none;
};

// Reads an .xlsx package: its sheets in workbook order with their cells (numbers as double, except that a
// number under a date format comes as a QDate, or a QDateTime when it has a time of day; shared and
// inline strings as text, booleans as bool, formula cells as their cached value), the cells' looks as far
// as XlsxCellFormat tells them and the column widths. Never evaluates formulas.
// Refuses, with the reason as the error, an empty file, damage, anything beyond the limits and two sheets
// that share one part (a way to multiply one part's cells).
XlsxReadResult readXlsx(const QByteArray& bytes, const XlsxLimits& limits = {});
XlsxReadResult readXlsxFile(const QString& path, const XlsxLimits& limits = {});
