#include "core/export/xlsx_writer.h"

#include "kit/json.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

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

bool looksLikeFormula(const QString& text) {
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

QByteArray encodeXlsx(const XlsxWorkbook& workbook, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return QByteArray();
  };
  QTemporaryDir dir;
  if (!dir.isValid()) return fail(QStringLiteral("no temporary folder"));
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("book.xlsx")));
  lxw_workbook_options options{};
  const QByteArray tmp = QFile::encodeName(dir.path());
  options.tmpdir = const_cast<char*>(tmp.constData());
  lxw_workbook* book = workbook_new_opt(path.constData(), &options);
  if (!book) return fail(QStringLiteral("workbook could not be created"));
  QString problem;
  for (const XlsxSheet& sheet : workbook.sheets()) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name().toUtf8().constData());
    if (!ws) {
      problem = QStringLiteral("sheet name refused: %1").arg(sheet.name());
      break;
    }
    for (const auto& [at, value] : sheet.cells()) {
      lxw_error result = LXW_NO_ERROR;
      if (value.typeId() == QMetaType::Double) {
        // The writer would put "nan" or "inf" in the file, which no spreadsheet program opens.
        if (!std::isfinite(value.toDouble())) {
          problem = QStringLiteral("cell %1 of sheet %2 holds %3, which is not a finite number")
                        .arg(xlsxCellReference(at.first, at.second), sheet.name(),
                             QString::number(value.toDouble()));
          break;
        }
        result = worksheet_write_number(ws, at.first, static_cast<lxw_col_t>(at.second), value.toDouble(),
                                        nullptr);
      } else {
        // Always a shared string, so text that starts like a formula stays text.
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty()) continue;
        result = worksheet_write_string(ws, at.first, static_cast<lxw_col_t>(at.second), text.constData(),
                                        nullptr);
      }
      if (result != LXW_NO_ERROR) {
        problem = QStringLiteral("cell %1 of sheet %2: %3")
                      .arg(xlsxCellReference(at.first, at.second), sheet.name(),
                           QString::fromUtf8(lxw_strerror(result)));
        break;
      }
    }
    if (!problem.isEmpty()) break;
  }
  const lxw_error closed = workbook_close(book);
  if (!problem.isEmpty()) return fail(problem);
  if (closed != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(closed)));
  QFile file(QFile::decodeName(path));
  if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
  return file.readAll();
}
