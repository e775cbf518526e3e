#pragma once

#include "core/export/xlsx_workbook.h"
#include "core/pdf/pdf_flow.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class PdfDocument;

namespace engine {
class Sharing;
}

// Where a written report is passed on. The desktop has no share sheet: the sharing plugin shows the
// file in the file manager and puts the text on the clipboard.
class ReportShareTarget {
 public:
  virtual ~ReportShareTarget();
  // False when nothing could be handed over.
  virtual bool share(const QString& path, const QString& text) = 0;
};

class PluginShareTarget final : public ReportShareTarget {
 public:
  explicit PluginShareTarget(engine::Sharing& sharing) : m_sharing(sharing) {}
  bool share(const QString& path, const QString& text) override;

 private:
  engine::Sharing& m_sharing;
};

struct ShareOutcome {
  // False when no share target is set: the caller shows `path` to the user instead.
  bool handedOver = false;
  QString path;
};

// The one way reports leave the program: written into the documents folder, then shared.
class ErpExportService {
 public:
  // The finished document's bytes, written as fileName in the documents folder, replacing a file of that
  // name. Gives the written path; failures (a refused name, a write error) arrive as exceptions.
  static QCoro::Task<QString> savePdf(PdfDocument& document, const QString& fileName);
  static QCoro::Task<QString> savePdfBytes(QByteArray bytes, QString fileName);
  // As savePdf, for a workbook; "Excel encode failed: " and the reason (naming the sheet and cell) when
  // it cannot be encoded, and nothing is written.
  static QCoro::Task<QString> saveExcel(XlsxWorkbook workbook, QString fileName);
  // As savePdf, for comma-separated lines (core/export/csv_writer.h says how they are written).
  static QCoro::Task<QString> saveCsv(QList<QStringList> lines, QString fileName);

  // A workbook holding the blank "Sheet1" and, unless that is the name, a sheet `sheetName` with the
  // headers in row 1 and each row below, numbers as numbers and everything else as text.
  static XlsxWorkbook tableExcel(const QString& sheetName, const QStringList& headers,
                                 const std::vector<QVariantList>& rows);
  // As tableExcel, with `sheetName` the workbook's only sheet.
  static XlsxWorkbook soleTableExcel(const QString& sheetName, const QStringList& headers,
                                     const std::vector<QVariantList>& rows);

  // Title (bold, 16 pt), subtitle (10 pt) and 12 pt of space, left-aligned.
  static PdfBlock reportHeader(const QString& title, const QString& subtitle);

  static QCoro::Task<ShareOutcome> shareFile(QString path, QString text = QStringLiteral("ERP Report"));
  // Set once at start-up when a sharing plugin is registered; null leaves sharing to the caller.
  static void setShareTarget(std::shared_ptr<ReportShareTarget> target);

  // The documents-folder path of `fileName`, passed through the file-name sanitiser. Throws
  // std::invalid_argument for a name that names a folder or would leave the documents folder.
  static QString reportPath(const QString& fileName);
};
