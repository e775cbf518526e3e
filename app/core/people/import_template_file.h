#pragma once

#include "core/export/erp_export_service.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// An import template as the four template services write it: one sheet named `sheetName` holding the
// headers in row 1 and, when given, the sample cells in row 2 (empty ones as empty text cells), all plain
// text. The workbook is written to the temporary folder as `fileName`, replacing a file of that name, and
// handed to the share sheet with `shareText`. A workbook that cannot be encoded writes and shares
// nothing (an empty path, not handed over); a failure to write or share arrives as an exception.
QCoro::Task<ShareOutcome> writeImportTemplate(QString sheetName, QStringList headers, QStringList sample,
                                              QString fileName, QString shareText);
