#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// What the three import result records share: their counts and row lists follow from the rows alone.
namespace ImportRowCounts {

template <class Row>
int valid(const QList<Row>& rows) {
  int n = 0;
  for (const Row& row : rows) n += row.isValid() ? 1 : 0;
  return n;
}

// Rows that are neither removed nor valid.
template <class Row>
int errors(const QList<Row>& rows) {
  int n = 0;
  for (const Row& row : rows) n += !row.removed && !row.isValid() ? 1 : 0;
  return n;
}

template <class Row>
QList<Row> active(const QList<Row>& rows) {
  QList<Row> out;
  for (const Row& row : rows) {
    if (!row.removed) out << row;
  }
  return out;
}

template <class Row>
QList<Row> validOnly(const QList<Row>& rows) {
  QList<Row> out;
  for (const Row& row : rows) {
    if (row.isValid()) out << row;
  }
  return out;
}

// A result's copyWith: new rows or the old, the file name given or the old, the counts recounted.
template <class Result, class Rows>
Result recounted(Result result, std::optional<Rows> rows, std::optional<QString> fileName) {
  if (rows) result.rows = std::move(*rows);
  if (fileName) result.fileName = std::move(fileName);
  result.validCount = valid(result.rows);
  result.errorCount = errors(result.rows);
  return result;
}

// A validation map's value of an optional text: the text, or null.
inline QVariant nullable(const std::optional<QString>& text) {
  return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

}  // namespace ImportRowCounts
