#pragma once

#include <QString>
#include <QStringList>

// The tables of tessaro.db as CREATE TABLE IF NOT EXISTS statements, so running one for a table that
// exists does nothing. Upgrades of older files reuse these same texts.
class TableSchemas {
 public:
  // The fourteen tables of schema version 3, in creation order.
  static const QStringList& all();
  // The six tables that version 2 added (sync_queue already in its version-3 form).
  static const QStringList& v2Only();
  // The two tables that version 3 added.
  static const QString& syncEventLog();
  static const QString& lessonPackageQueue();
};
