#pragma once

#include "core/export/xlsx_workbook.h"

#include <QByteArray>
#include <QString>

// The cell value a report writes: numbers (any integral or floating type) as numbers, everything else as
// text in its plain form ("true", an ISO date, "" for a missing value).
QVariant xlsxCellValue(const QVariant& value);

// True for text that a spreadsheet program would take as a formula when typed in ("=", "+", "-", "@",
// tab or CR first). Such text is only ever written as a text cell.
bool looksLikeFormula(const QString& text);

struct XlsxEncodeOptions {
  // An empty text is written as a text cell holding "" (a template's empty sample cell), not left out.
  bool keepEmptyTexts = false;
};

// The workbook as an Office Open XML spreadsheet; empty when it cannot be encoded (a sheet name a
// spreadsheet refuses, a text longer than a cell holds, a cell beyond the sheet's limits, a number that
// is NaN or infinite), with `error` naming the sheet and cell.
// Text cells are always written as strings, never as formulas; an empty text leaves its cell empty
// unless the options keep it.
QByteArray encodeXlsx(const XlsxWorkbook& workbook, QString* error = nullptr, const XlsxEncodeOptions& options = {});
