#pragma once

#include "cloud/document_model.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace cloud {

// Where a read is answered: the service with a fall back to the local copy when the service
// cannot be reached (Default), the service only (Server), or the local copy only (Cache).
enum class Source { Default, Server, Cache };

struct ReadResult {
  std::optional<DocumentData> document;
  bool fromCache = false;
  bool hasPendingWrites = false;  // the local copy shows writes the service has not confirmed
};

struct QueryResult {
  std::vector<DocumentData> documents;
  bool fromCache = false;
  std::set<QString> pendingPaths;  // documents that show writes the service has not confirmed
};

// Reads of one transaction attempt: the versions seen (update time, 0 for missing) and the
// service's transaction id where it has one.
struct TransactionState {
  QByteArray id;
  std::map<QString, qint64> readVersions;
};

// What the document database needs of a backend.
class DocumentBackend {
 public:
  virtual ~DocumentBackend() = default;

  virtual QCoro::Task<ReadResult> get(QString path, Source source, TransactionState* tx) = 0;
  virtual QCoro::Task<QueryResult> query(QuerySpec query, Source source) = 0;
  // Atomic: every write applies or none does. Within a transaction a conflict fails "aborted".
  virtual QCoro::Task<> commit(std::vector<Write> writes, TransactionState* tx) = 0;
  virtual QCoro::Task<> beginTransaction(TransactionState& tx) = 0;
  virtual QCoro::Task<> rollback(TransactionState& tx) = 0;
  // Listeners without push refresh this often (0: only after local writes).
  virtual int pollIntervalMs() const { return 0; }

  // Told of documents whose local copy changed outside a commit's own return (a write queued
  // while the service is unreachable, and later confirmed or refused).
  void setLocalChangeListener(std::function<void(const std::vector<QString>&)> fn) {
    m_localChange = std::move(fn);
  }

 protected:
  void _localChange(const std::vector<QString>& paths) const {
    if (m_localChange) m_localChange(paths);
  }

 private:
  std::function<void(const std::vector<QString>&)> m_localChange;
};

}  // namespace cloud
