#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// A record's row map bound through a statement whose text comes from the fixed column list, never
// from the values.
namespace sql_rows {

// "INSERT <verb> INTO table (a, b) VALUES (?, ?)"; verb e.g. "OR REPLACE", or empty.
inline QString insertStatement(const QString& table, const QStringList& columns, const QString& verb = {}) {
  QStringList marks;
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT %1%2INTO %3 (%4) VALUES (%5)")
      .arg(verb, verb.isEmpty() ? QString() : QStringLiteral(" "), table, columns.join(QStringLiteral(", ")),
           marks.join(QStringLiteral(", ")));
}

// The map's values in column order (a missing key binds NULL).
inline QVariantList valuesOf(const QVariantMap& row, const QStringList& columns) {
  QVariantList values;
  for (const QString& column : columns) values << row.value(column);
  return values;
}

}  // namespace sql_rows
