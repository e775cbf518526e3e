#pragma once

#include "cloud/document_model.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kit::sql {
class Database;
}

namespace cloud {

// Documents in one SQLite database: by full path with parent path and id, fields in the
// lossless stored form, create and update times, and an index of every field's value
// (per parent path) so that equality filters with an order and a limit read only the rows
// they return. Used as the embedded service and as the REST client's local copy.
class DocumentStore {
 public:
  explicit DocumentStore(kit::sql::Database& db);

  // Creates the tables when missing (idempotent).
  static void createSchema(kit::sql::Database& db);

  std::optional<DocumentData> get(const QString& path);
  std::vector<DocumentData> query(const QuerySpec& query);

  // Applies the writes in one transaction: all or nothing. `readVersions` maps a path to the
  // update time a transaction read (0: read as missing); any difference fails with "aborted".
  // Returns the commit time.
  Timestamp commit(const std::vector<Write>& writes, const std::map<QString, qint64>& readVersions = {});

  // Local copy upkeep: shows writes the service has not confirmed (in one transaction; a write
  // whose precondition only the service can judge is skipped), or stores or removes a document
  // exactly as given.
  void applyLocally(const std::vector<Write>& writes);
  void put(const DocumentData& doc);
  void remove(const QString& path);

  kit::sql::Database& database() { return m_db; }

 private:
  void _applyAll(const std::vector<Write>& writes, Timestamp time, bool local);
  void _store(const DocumentData& doc);
  void _erase(const QString& path);
  qint64 _nextCommitMicros();

  kit::sql::Database& m_db;
  qint64 m_lastCommit = 0;
};

}  // namespace cloud
