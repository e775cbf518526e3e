/*
 * Turns reports into files in the documents folder and hands them on. The save methods first make
 * bytes (from a PDF, CSV lines or a workbook) and end in one write step, which resolves the name,
 * writes on a worker thread and gives back the path; that path is what shareFile takes. The share
 * target is process-wide state behind a mutex. Failures are thrown, after being logged where
 * encoding or writing failed.
 */
#include "core/export/erp_export_service.h"

#include "core/export/csv_writer.h"
#include "core/export/xlsx_writer.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "engine/plugins/sharing.h"
#include "kit/file_names.h"
#include "kit/paths.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent>

#include <mutex>
#include <stdexcept>

namespace {

const QString kErpExportTag = QStringLiteral("ErpExportService");

// Function-local statics are built on first use, so neither depends on the order in which files
// initialise their globals.
std::mutex& targetMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<ReportShareTarget>& target() {
  static std::shared_ptr<ReportShareTarget> t;
  return t;
}

// Runs on a worker; an empty text means written.
QString writeFile(const QString& path, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed write
  // leaves an earlier report of that name as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) {
    const QString why = file.errorString();
    file.cancelWriting();
    return why;
  }
  if (!file.commit()) return file.errorString();
  return {};
}

// The parameters are values because the coroutine goes on after its caller's arguments may be
// gone. A refused name throws here, inside the task, and so reaches whoever awaits it.
QCoro::Task<QString> write(QByteArray bytes, QString fileName) {
  const QString path = ErpExportService::reportPath(fileName);
  auto job = [path, bytes]() { return writeFile(path, bytes); };
  QFuture<QString> pending = QtConcurrent::run(job);
  const QString error = co_await pending;
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Could not write ") + path, kErpExportTag, error);
    throw std::runtime_error(QStringLiteral("Could not write %1: %2").arg(path, error).toStdString());
  }
  AppLogger::info(QStringLiteral("Saved ") + path, kErpExportTag);
  co_return path;
}

}  // namespace

ReportShareTarget::~ReportShareTarget() = default;

bool PluginShareTarget::share(const QString& path, const QString& text) {
  return m_sharing.shareFiles({path}, text);
}

QString ErpExportService::reportPath(const QString& fileName) {
  const QString trimmed = fileName.trimmed();
  // Separators would name a folder, and a name of dots alone, such as "..", has as many dots as
  // characters; "a.pdf" has 1 in 5 and passes.
  if (trimmed.isEmpty() || trimmed.contains(u'/') || trimmed.contains(u'\\') ||
      trimmed.count(u'.') == trimmed.size()) {
    throw std::invalid_argument(QStringLiteral("Refused report file name: %1").arg(fileName).toStdString());
  }
  const QDir folder(kit::documentsFolder());
  const QString path = folder.filePath(kit::sanitizeFileName(trimmed));
  // Checked again on the finished path: the file must sit directly in the folder, whatever the
  // sanitiser returned.
  if (QFileInfo(path).absolutePath() != folder.absolutePath()) {
    throw std::invalid_argument(QStringLiteral("Refused report file name: %1").arg(fileName).toStdString());
  }
  return path;
}

QCoro::Task<QString> ErpExportService::savePdf(PdfDocument& document, const QString& fileName) {
  // Finished here, before the first suspension, so the caller's document is not touched afterwards.
  return savePdfBytes(document.finish(), fileName);
}

QCoro::Task<QString> ErpExportService::savePdfBytes(QByteArray bytes, QString fileName) {
  co_return co_await write(std::move(bytes), std::move(fileName));
}

// Not a coroutine itself: the lines are encoded on the calling thread, and only the writing goes
// to the worker.
QCoro::Task<QString> ErpExportService::saveCsv(QList<QStringList> lines, QString fileName) {
  return write(CsvWriter::encode(lines), std::move(fileName));
}

QCoro::Task<QString> ErpExportService::saveExcel(XlsxWorkbook workbook, QString fileName) {
  reportPath(fileName);  // a refused name fails before any work
  auto job = [workbook]() {
    QString why;
    QByteArray bytes = encodeXlsx(workbook, &why);
    return std::make_pair(bytes, why);
  };
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, why] = co_await pending;
  if (bytes.isEmpty()) {
    AppLogger::error(QStringLiteral("Excel encode failed"), kErpExportTag, why);
    throw std::runtime_error(QStringLiteral("Excel encode failed: %1").arg(why).toStdString());
  }
  co_return co_await write(bytes, std::move(fileName));
}

XlsxWorkbook ErpExportService::tableExcel(const QString& sheetName, const QStringList& headers,
                                          const std::vector<QVariantList>& rows) {
  XlsxWorkbook workbook;
  workbook.sheet(QStringLiteral("Sheet1"));
  XlsxSheet& sheet = workbook.sheet(sheetName);
  for (int c = 0; c < headers.size(); ++c) sheet.setCell(0, c, headers[c]);
  // Row 0 holds the headers, so rows[0] goes to row 1.
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < rows[r].size(); ++c)
      sheet.setCell(static_cast<int>(r) + 1, c, xlsxCellValue(rows[r][c]));
  }
  return workbook;
}

XlsxWorkbook ErpExportService::soleTableExcel(const QString& sheetName, const QStringList& headers,
                                              const std::vector<QVariantList>& rows) {
  XlsxWorkbook workbook = tableExcel(sheetName, headers, rows);
  std::erase_if(workbook.sheets(), [&sheetName](const XlsxSheet& sheet) { return sheet.name() != sheetName; });
  return workbook;
}

PdfBlock ErpExportService::reportHeader(const QString& title, const QString& subtitle) {
  // Captured by value, since the block may be drawn after this call has returned.
  return [title, subtitle](PdfFlow& flow) {
    flow.paragraph(title, PdfFontService::textStyle(true, std::nullopt, 16));
    flow.paragraph(subtitle, PdfFontService::textStyle(false, std::nullopt, 10));
    flow.space(12);
  };
}

void ErpExportService::setShareTarget(std::shared_ptr<ReportShareTarget> t) {
  std::lock_guard lock(targetMutex());
  target() = std::move(t);
}

QCoro::Task<ShareOutcome> ErpExportService::shareFile(QString path, QString text) {
  if (!QFileInfo(path).isFile()) {
    throw std::runtime_error(QStringLiteral("Nothing to share: %1 does not exist").arg(path).toStdString());
  }
  std::shared_ptr<ReportShareTarget> t;
  {
    // Copied under the lock and used outside it: the copy keeps the target alive if another is set
    // meanwhile, and a slow share does not hold the mutex.
    std::lock_guard lock(targetMutex());
    t = target();
  }
  // Having no target is a normal outcome; a target that declines is an exception.
  if (!t) {
    AppLogger::info(QStringLiteral("No share target; report left at ") + path, kErpExportTag);
    co_return ShareOutcome{false, path};
  }
  if (!t->share(path, text)) {
    throw std::runtime_error(QStringLiteral("Could not share %1").arg(path).toStdString());
  }
  co_return ShareOutcome{true, path};
}
