#include "core/export/xlsx_writer.h"

#include "kit/json.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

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

bool looksLikeFormula(const QString& text) {
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

namespace {

// The writer's formats belong to the workbook; one per distinct look, made on first use.
class FormatCache {
 public:
  explicit FormatCache(lxw_workbook* book) : m_book(book) {}

  lxw_format* of(const XlsxCellFormat& look) {
    if (look.isPlain()) return nullptr;
    for (const auto& [known, format] : m_made) {
      if (known == look) return format;
    }
    lxw_format* format = workbook_add_format(m_book);
    if (look.bold) format_set_bold(format);
    if (look.fontSize) format_set_font_size(format, *look.fontSize);
    if (look.fontColor) format_set_font_color(format, *look.fontColor & 0xFFFFFF);
    if (look.fill) {
      format_set_pattern(format, LXW_PATTERN_SOLID);
      format_set_bg_color(format, *look.fill & 0xFFFFFF);
    }
    if (look.centred) format_set_align(format, LXW_ALIGN_CENTER);
    m_made.emplace_back(look, format);
    return format;
  }

 private:
  lxw_workbook* m_book;
  std::vector<std::pair<XlsxCellFormat, lxw_format*>> m_made;
};

QString cellProblem(const XlsxSheet& sheet, std::pair<int, int> at, lxw_error result) {
  return QStringLiteral("cell %1 of sheet %2: %3")
      .arg(xlsxCellReference(at.first, at.second), sheet.name(), QString::fromUtf8(lxw_strerror(result)));
}

}  // namespace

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
  FormatCache formats(book);
  for (const XlsxSheet& sheet : workbook.sheets()) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name().toUtf8().constData());
    if (!ws) {
      problem = QStringLiteral("sheet name refused: %1").arg(sheet.name());
      break;
    }
    for (const auto& [column, width] : sheet.columnWidths()) {
      const auto col = static_cast<lxw_col_t>(column);
      if (!std::isfinite(width) || width < 0 ||
          worksheet_set_column(ws, col, col, width, nullptr) != LXW_NO_ERROR) {
        problem = QStringLiteral("column %1 of sheet %2: width %3 refused")
                      .arg(xlsxCellReference(0, column).chopped(1), sheet.name(), QString::number(width));
        break;
      }
    }
    if (!problem.isEmpty()) break;
    for (const auto& [row, height] : sheet.rowHeights()) {
      if (!std::isfinite(height) || height < 0 ||
          worksheet_set_row(ws, static_cast<lxw_row_t>(row), height, nullptr) != LXW_NO_ERROR) {
        problem = QStringLiteral("row %1 of sheet %2: height %3 refused")
                      .arg(QString::number(row + 1), sheet.name(), QString::number(height));
        break;
      }
    }
    if (!problem.isEmpty()) break;
    // Merged first with an empty text: the first cell's value and look are written over it below.
    for (const XlsxSheet::Merge& range : sheet.merges()) {
      const lxw_error result = worksheet_merge_range(
          ws, static_cast<lxw_row_t>(range.firstRow), static_cast<lxw_col_t>(range.firstColumn),
          static_cast<lxw_row_t>(range.lastRow), static_cast<lxw_col_t>(range.lastColumn), "",
          formats.of(sheet.format(range.firstRow, range.firstColumn)));
      if (result != LXW_NO_ERROR) {
        problem = cellProblem(sheet, {range.firstRow, range.firstColumn}, result);
        break;
      }
    }
    if (!problem.isEmpty()) break;
    // A formatted cell without a value is written blank, so that its look is kept.
    for (const auto& [at, look] : sheet.formats()) {
      if (sheet.cell(at.first, at.second).isValid() && !sheet.cell(at.first, at.second).toString().isEmpty())
        continue;
      const lxw_error result =
          worksheet_write_blank(ws, at.first, static_cast<lxw_col_t>(at.second), formats.of(look));
      if (result != LXW_NO_ERROR) {
        problem = cellProblem(sheet, at, result);
        break;
      }
    }
    if (!problem.isEmpty()) break;
    for (const auto& [at, value] : sheet.cells()) {
      lxw_error result = LXW_NO_ERROR;
      lxw_format* format = formats.of(sheet.format(at.first, at.second));
      if (value.typeId() == QMetaType::Double) {
        // The writer would put "nan" or "inf" in the file, which no spreadsheet program opens.
        if (!std::isfinite(value.toDouble())) {
          problem = QStringLiteral("cell %1 of sheet %2 holds %3, which is not a finite number")
                        .arg(xlsxCellReference(at.first, at.second), sheet.name(),
                             QString::number(value.toDouble()));
          break;
        }
        result =
            worksheet_write_number(ws, at.first, static_cast<lxw_col_t>(at.second), value.toDouble(), format);
      } else {
        // Always a shared string, so text that starts like a formula stays text.
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty()) continue;
        result =
            worksheet_write_string(ws, at.first, static_cast<lxw_col_t>(at.second), text.constData(), format);
      }
      if (result != LXW_NO_ERROR) {
        problem = cellProblem(sheet, at, result);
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
