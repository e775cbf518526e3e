#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

// A picked import file that cannot be read; its text is the message the page shows.
class ImportFileError : public std::runtime_error {
 public:
  explicit ImportFileError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

// What the student, personnel and parent readers share: an import file as lines of cell texts, the
// matching of header cells against synonyms, and the walk over the data lines.
namespace ImportSheet {

using Grid = QList<QStringList>;

// The first sheet of an .xlsx workbook, every row from the first on (blank ones included) as a line;
// none when the workbook has no sheet. Throws ImportFileError when the bytes are no workbook that can
// be read.
std::optional<Grid> readWorkbook(const QByteArray& bytes);
// UTF-8 comma-separated text as lines; throws ImportFileError when it is not UTF-8 or too large.
Grid readCsv(const QByteArray& bytes);

// A workbook cell as text: a number in its shortest form without ".0" ("8", "12.5"), a date as
// yyyy-MM-dd, a boolean as "TRUE" or "FALSE", text as it is; an empty cell is "".
QString cellText(const QVariant& value);
// White space and byte-order marks removed from both ends.
QString trimmed(const QString& text);
// Whether the file name, in lower case, ends with `extension` (".csv").
bool hasExtension(const QString& fileName, QStringView extension);

// A field's synonyms (lower case) under its key.
struct FieldSynonyms {
  const char* key;
  std::initializer_list<const char16_t*> synonyms;
};

// For each field key, the 0-based column of the leftmost header cell that equals or contains one of
// its synonyms, "_" in the header read as a blank; a key without such a column is left out.
QHash<QString, int> mapColumns(const QStringList& headerLine, std::initializer_list<FieldSynonyms> fields);

// One data line read through a column map.
class Line {
 public:
  Line(const QStringList& cells, const QHash<QString, int>& columns) : m_cells(cells), m_columns(columns) {}
  // The field's cell trimmed; "" when the field has no column or the line stops before it.
  QString text(const QString& key) const;
  // As text, with none for "".
  std::optional<QString> optional(const QString& key) const;

 private:
  const QStringList& m_cells;
  const QHash<QString, int>& m_columns;
};

// Calls build(rowIndex, line) for every line after the header whose cells are not all blank; rowIndex is
// the line's 1-based place in the grid (the header is 1), so skipped lines keep their numbers.
template <class Build>
void eachRow(const Grid& grid, const QHash<QString, int>& columns, Build&& build) {
  for (qsizetype i = 1; i < grid.size(); ++i) {
    bool blank = true;
    for (const QString& cell : grid[i]) {
      if (!trimmed(cell).isEmpty()) {
        blank = false;
        break;
      }
    }
    if (!blank) build(static_cast<int>(i + 1), Line(grid[i], columns));
  }
}

}  // namespace ImportSheet
