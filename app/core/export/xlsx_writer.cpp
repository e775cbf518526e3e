#include "core/export/xlsx_writer.h"

#include "core/pdf/documents_module.h"
#include "kit/json.h"
#include "kit/zip_reader.h"
#include "kit/zip_writer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

QVariant xlsxCellValue(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return value;
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QStringList: try { return kit::encodeJson(value);
      } catch (const kit::JsonError&) {
        // A list or map holding a value with no JSON form (a date, bytes) is shown as Qt writes it.
        return value.toString();
      }
    default:
      // A missing value is an empty cell's text, not the word "null".
      return value.isValid() ? value.toString() : QString();
  }
}

namespace {

// The writer library leaves an empty text's cell out, so an empty text cell goes in as this stand-in
// (noncharacters no spreadsheet holds) and its shared string is emptied afterwards.
const QString& xlsxEmptyTextStandIn() {
  static const QString standIn = QStringLiteral("\uFDD0lumora-empty-text\uFDD1");
  return standIn;
}

// The package with the stand-in's shared string made empty; the reason when it cannot be.
QByteArray xlsxWithEmptyTexts(const QByteArray& package, QString* problem) {
  const QByteArray standIn = "<t>" + xlsxEmptyTextStandIn().toUtf8() + "</t>";
  try {
    kit::ZipReader zip = kit::ZipReader::openBytes(package);
    QList<kit::ZipFile> files;
    bool replaced = false;
    for (const kit::ZipEntry& entry : zip.entries()) {
      QByteArray bytes = zip.readAll(entry);
      if (entry.name == QStringLiteral("xl/sharedStrings.xml") && bytes.count(standIn) == 1) {
        bytes.replace(standIn, "<t></t>");
        replaced = true;
      }
      files.push_back({entry.name, std::move(bytes)});
    }
    if (!replaced) {
      *problem = QStringLiteral("the empty text cells could not be written");
      return {};
    }
    return kit::encodeZip(files);
  } catch (const std::exception& e) {
    *problem = QString::fromUtf8(e.what());
    return {};
  }
}

}  // namespace

bool looksLikeFormula(const QString& text) {
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

QByteArray encodeXlsx(const XlsxWorkbook& workbook, QString* error, const XlsxEncodeOptions& options) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return QByteArray();
  };
  QString unavailable;
  const DocumentsModule* module = documentsModule(&unavailable);
  if (!module) return fail(unavailable);
  QTemporaryDir dir;
  if (!dir.isValid()) return fail(QStringLiteral("no temporary folder"));
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
  std::unique_ptr<XlsxBookWriter> book = module->newXlsx(path, QFile::encodeName(dir.path()));
  if (!book) return fail(QStringLiteral("workbook could not be created"));
  QString problem;
  bool emptyTexts = false;
  auto cellProblem = [&problem](const XlsxSheet& sheet, std::pair<int, int> at, const QString& why) {
    problem = QStringLiteral("cell %1 of sheet %2: %3")
                  .arg(xlsxCellReference(at.first, at.second), sheet.name(), why);
  };
  for (const XlsxSheet& sheet : workbook.sheets()) {
    if (!book->addSheet(sheet.name())) {
      problem = QStringLiteral("sheet name refused: %1").arg(sheet.name());
      break;
    }
    for (const auto& [column, width] : sheet.columnWidths()) {
      if (!std::isfinite(width) || width < 0 || !book->setColumnWidth(column, width)) {
        problem = QStringLiteral("column %1 of sheet %2: width %3 refused")
                      .arg(xlsxCellReference(0, column).chopped(1), sheet.name(), QString::number(width));
        break;
      }
    }
    if (!problem.isEmpty()) break;
    for (const auto& [row, height] : sheet.rowHeights()) {
      if (!std::isfinite(height) || height < 0 || !book->setRowHeight(row, height)) {
        problem = QStringLiteral("row %1 of sheet %2: height %3 refused")
                      .arg(QString::number(row + 1), sheet.name(), QString::number(height));
        break;
      }
    }
    if (!problem.isEmpty()) break;
    // Merged first with an empty text: the first cell's value and look are written over it below.
    for (const XlsxSheet::Merge& range : sheet.merges()) {
      if (auto refused = book->merge(range, sheet.format(range.firstRow, range.firstColumn))) {
        cellProblem(sheet, {range.firstRow, range.firstColumn}, *refused);
        break;
      }
    }
    if (!problem.isEmpty()) break;
    // A formatted cell without a value is written blank, so that its look is kept.
    for (const auto& [at, look] : sheet.formats()) {
      if (sheet.cell(at.first, at.second).isValid() && !sheet.cell(at.first, at.second).toString().isEmpty())
        continue;
      if (auto refused = book->writeBlank(at.first, at.second, look)) {
        cellProblem(sheet, at, *refused);
        break;
      }
    }
    if (!problem.isEmpty()) break;
    for (const auto& [at, value] : sheet.cells()) {
      std::optional<QString> refused;
      const XlsxCellFormat format = sheet.format(at.first, at.second);
      if (value.typeId() == QMetaType::Double) {
        // The writer would put "nan" or "inf" in the file, which no spreadsheet program opens.
        if (!std::isfinite(value.toDouble())) {
          problem = QStringLiteral("cell %1 of sheet %2 holds %3, which is not a finite number")
                        .arg(xlsxCellReference(at.first, at.second), sheet.name(),
                             QString::number(value.toDouble()));
          break;
        }
        refused = book->writeNumber(at.first, at.second, value.toDouble(), format);
      } else {
        // Always a shared string, so text that starts like a formula stays text.
        QString text = value.toString();
        if (text == xlsxEmptyTextStandIn()) {
          cellProblem(sheet, at, QStringLiteral("text refused"));
          break;
        }
        if (text.isEmpty()) {
          if (!options.keepEmptyTexts) continue;
          text = xlsxEmptyTextStandIn();
          emptyTexts = true;
        }
        refused = book->writeText(at.first, at.second, text.toUtf8(), format);
      }
      if (refused) {
        cellProblem(sheet, at, *refused);
        break;
      }
    }
    if (!problem.isEmpty()) break;
  }
  const std::optional<QString> closed = book->close();
  if (!problem.isEmpty()) return fail(problem);
  if (closed) return fail(*closed);
  QFile file(QFile::decodeName(path));
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  if (!emptyTexts) return file.readAll();
  const QByteArray package = xlsxWithEmptyTexts(file.readAll(), &problem);
  if (package.isEmpty()) return fail(problem);
  return package;
}
