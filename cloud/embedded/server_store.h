#pragma once

#include "cloud/value.h"

#include <QString>

#include <optional>
#include <vector>

namespace kit::sql {
class Database;
}

namespace cloud {

// What the embedded server keeps for itself: records no client get, query or listener can reach, since
// they are not documents (messages waiting to go out, messaging tokens, payment secrets, one-time codes).
// Each record sits in a named area under an id and belongs to one owner (a school, an account), by which
// the server lists them. Used by the in-process handlers only; the REST backend has none (its server keeps
// its own).
class ServerStore {
 public:
  struct Record {
    QString id;
    QString owner;
    Map data;
    qint64 createdMicros = 0;
    bool operator==(const Record&) const = default;
  };

  explicit ServerStore(kit::sql::Database& db);

  // Stores a new record under a fresh id and answers the id.
  QString add(const QString& area, const QString& owner, const Map& data);
  // Creates or replaces the record of that id (its creation time stays when it is replaced).
  void put(const QString& area, const QString& id, const QString& owner, const Map& data);
  std::optional<Record> get(const QString& area, const QString& id) const;
  // The owner's records of the area, oldest first.
  std::vector<Record> list(const QString& area, const QString& owner) const;
  // False when there was no such record.
  bool remove(const QString& area, const QString& id);

 private:
  kit::sql::Database& m_db;
};

}  // namespace cloud
