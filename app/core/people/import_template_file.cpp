/*
 * Builds a small workbook in memory, writes it to the temporary folder and hands its path to the
 * share sheet. An encoding failure is logged and ends in a default outcome, whereas a failed write
 * throws.
 */
#include "core/people/import_template_file.h"

#include "core/export/xlsx_writer.h"
#include "core/logging/app_logger.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

QCoro::Task<ShareOutcome> writeImportTemplate(QString sheetName, QStringList headers, QStringList sample,
                                              QString fileName, QString shareText) {
  XlsxWorkbook book;
  XlsxSheet& sheet = book.sheet(sheetName);
  for (qsizetype c = 0; c < headers.size(); ++c) sheet.setCell(0, static_cast<int>(c), headers[c]);
  for (qsizetype c = 0; c < sample.size(); ++c) sheet.setCell(1, static_cast<int>(c), sample[c]);
  QString why;
  // Without keepEmptyTexts the blank sample cells would not be kept as text cells.
  const QByteArray bytes = encodeXlsx(book, &why, {.keepEmptyTexts = true});
  if (bytes.isEmpty()) {
    AppLogger::warning(QStringLiteral("Template not encoded: ") + why, QStringLiteral("ImportTemplate"));
    co_return ShareOutcome{};
  }
  const QString path = QDir(QDir::tempPath()).filePath(fileName);
  QSaveFile file(path);
  // QSaveFile replaces the target only in commit, so a failed write leaves an earlier file of that
  // name untouched.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(
        (QStringLiteral("Could not write ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
  }
  co_return co_await ErpExportService::shareFile(path, shareText);
}
