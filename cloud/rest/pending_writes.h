#pragma once

#include "cloud/document_model.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kit::sql {
class Database;
}

namespace cloud {

class DocumentStore;

// Writes made while the service could not be reached, kept in the local copy's database in the
// order they were made until the service takes them, so that none is lost to a restart. The
// local copy shows them at once: `applyLocally` changes it as the service will, except that a
// server time reads as null until the service has set it.
class PendingWrites {
 public:
  struct Entry {
    qint64 id = 0;
    std::vector<Write> writes;
  };

  PendingWrites(DocumentStore& cache, QString root);

  bool empty() const { return m_count == 0; }
  // Whether a queued write names this document.
  bool touches(const QString& path) const { return m_paths.count(path) > 0; }
  std::set<QString> touched(const std::vector<QString>& paths) const;

  // Changes the local copy and queues the writes as one entry; throws "invalid-argument"
  // (and changes nothing) when a document would grow over the size limit.
  qint64 add(const std::vector<Write>& writes);
  std::optional<Entry> first() const;
  void remove(qint64 id);

  // Shows the queued writes of these documents again on top of what the local copy now holds
  // (after the service's version of them was stored).
  void reapply(const std::set<QString>& paths);

  // The write as the local copy applies it: server times become null.
  static Write localForm(const Write& write);

 private:
  void _applyLocally(const std::vector<Write>& writes, const std::set<QString>* only);
  void _countPaths(const std::vector<Write>& writes, int delta);
  // The writes of one stored entry; nullopt when it does not read.
  std::optional<std::vector<Write>> _decode(const QByteArray& text) const;

  DocumentStore& m_cache;
  kit::sql::Database& m_db;
  QString m_root;
  std::map<QString, int> m_paths;  // document path -> number of queued writes naming it
  int m_count = 0;
};

}  // namespace cloud
