/*
 * Turns a picked workbook or CSV file into one shape, a grid of cell texts, and finds the columns
 * by their header. Both readers report an unreadable file as an ImportFileError whose text can be
 * shown. The header line then goes through mapColumns, and each data line is read through the
 * resulting map, where a missing column and a short line both read as an empty text.
 */
#include "core/people/import_sheet.h"

#include "core/export/csv_reader.h"
#include "core/export/xlsx_reader.h"
#include "kit/format.h"

#include <QDate>
#include <QDateTime>

namespace ImportSheet {

std::optional<Grid> readWorkbook(const QByteArray& bytes) {
  XlsxReadResult read = readXlsx(bytes);
  if (!read.workbook) {
    switch (read.failure) {
      case XlsxReadFailure::beyondLimits: throw ImportFileError(QStringLiteral("The file is too large to import"));
      case XlsxReadFailure::notWorkbook:
      case XlsxReadFailure::none: throw ImportFileError(QStringLiteral("Only .xlsx workbooks can be read"));
      // Only a damaged workbook leaves the switch, because its message also carries the reader's
      // own detail.
      case XlsxReadFailure::damaged: break;
    }
    throw ImportFileError(QStringLiteral("The workbook could not be read: ") + read.error);
  }
  if (read.workbook->sheets().empty()) return std::nullopt;
  // Built from the cells the sheet holds, so that a far-off cell costs empty lines, not a full grid.
  const XlsxSheet& sheet = read.workbook->sheets().front();
  // One line per sheet row, even an empty one, keeps a line's index equal to its row, which the
  // row numbers in error texts are counted from.
  Grid grid(sheet.rowCount());
  for (const auto& [at, value] : sheet.cells()) {
    // The cells of a row must come in ascending column order: a first cell in column 3 gets three
    // empty texts before it and so lands at index 3.
    QStringList& line = grid[at.first];
    while (line.size() < at.second) line << QString();
    line << cellText(value);
  }
  return grid;
}

Grid readCsv(const QByteArray& bytes) {
  // The leading :: picks the global reader; without it the call would find this function itself.
  CsvReadResult read = ::readCsv(bytes);
  switch (read.failure) {
    case CsvReadFailure::none: break;
    case CsvReadFailure::notUtf8: throw ImportFileError(QStringLiteral("The file is not valid UTF-8 text"));
    case CsvReadFailure::beyondLimits: throw ImportFileError(QStringLiteral("The file is too large to import"));
    case CsvReadFailure::openQuote:
      throw ImportFileError(QStringLiteral("Line %1 of the file opens a quoted cell that is never closed")
                                .arg(read.failedLine));
  }
  return std::move(read.lines);
}

QString cellText(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Double: {
      QString text = kit::shortestDouble(value.toDouble());
      // 8.0 becomes "8" while 12.5 stays; a negative zero, "-0" by now, becomes "0" below.
      if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
      return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().date().toString(Qt::ISODate);
    default: return value.isValid() ? value.toString() : QString();
  }
}

QString trimmed(const QString& text) {
  // The byte-order mark is named separately because isSpace does not count it as white space.
  auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xFEFF); };
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  if (first == 0 && last == text.size()) return text;
  return text.mid(first, last - first);
}

bool hasExtension(const QString& fileName, QStringView extension) {
  return fileName.toLower().endsWith(extension);
}

QHash<QString, int> mapColumns(const QStringList& headerLine, std::initializer_list<FieldSynonyms> fields) {
  QStringList header;
  header.reserve(headerLine.size());
  for (const QString& cell : headerLine) {
    // " Parent_Name " is compared as "parent name", so synonyms must be written in lower case with
    // blanks.
    header << trimmed(cell).toLower().replace(u'_', u' ');
  }
  QHash<QString, int> columns;
  for (const FieldSynonyms& field : fields) {
    // The column order decides, not the synonym order: the leftmost header containing any synonym
    // wins. Columns are not used up, so two fields can share one.
    for (qsizetype c = 0; c < header.size(); ++c) {
      bool matched = false;
      for (const char16_t* synonym : field.synonyms) {
        if (header[c].contains(QStringView(synonym))) {
          matched = true;
          break;
        }
      }
      if (matched) {
        columns.insert(QString::fromLatin1(field.key), static_cast<int>(c));
        break;
      }
    }
  }
  return columns;
}

QString Line::text(const QString& key) const {
  const auto found = m_columns.constFind(key);
  if (found == m_columns.constEnd() || *found >= m_cells.size()) return QString();
  return trimmed(m_cells[*found]);
}

std::optional<QString> Line::optional(const QString& key) const {
  QString value = text(key);
  if (value.isEmpty()) return std::nullopt;
  return value;
}

}  // namespace ImportSheet
