#pragma once

#include "cloud/cloud_exception.h"
#include "cloud/document_backend.h"
#include "cloud/document_model.h"
#include "cloud/value.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

class Firestore;
class CollectionReference;
class ListenerHub;

struct SnapshotMetadata {
  bool fromCache = false;
  // The local copy shows writes the service has not confirmed yet (made while it could not be
  // reached); such a write's task finishes once the service has taken it.
  bool hasPendingWrites = false;
};

struct FirestoreSettings {
  bool persistenceEnabled = true;  // the REST backend keeps its local copy on disk
  qint64 cacheSizeBytes = -1;      // -1: unlimited
};

// Ends a snapshot listener when destroyed or on remove().
class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::function<void()> remove) : m_remove(std::move(remove)) {}
  ListenerRegistration(ListenerRegistration&& o) noexcept : m_remove(std::move(o.m_remove)) {
    o.m_remove = nullptr;
  }
  ListenerRegistration& operator=(ListenerRegistration&& o) noexcept;
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;
  ~ListenerRegistration() { remove(); }
  void remove();
  bool active() const { return static_cast<bool>(m_remove); }

 private:
  std::function<void()> m_remove;
};

class DocumentReference;

class DocumentSnapshot {
 public:
  DocumentSnapshot() = default;
  DocumentSnapshot(Firestore* fs, QString path, std::optional<DocumentData> data, SnapshotMetadata metadata);

  QString id() const;
  const QString& path() const { return m_path; }
  DocumentReference reference() const;
  bool exists() const { return m_data.has_value(); }
  // The fields; empty for a missing document.
  const Map& data() const;
  // The field at a dotted path; nullopt when missing (an explicit null is a value).
  std::optional<Value> get(const QString& fieldPath) const;
  QVariantMap toVariantMap() const { return data().toVariantMap(); }
  const SnapshotMetadata& metadata() const { return m_metadata; }
  std::optional<Timestamp> updateTime() const;
  std::optional<Timestamp> createTime() const;
  const std::optional<DocumentData>& raw() const { return m_data; }

 private:
  Firestore* m_fs = nullptr;
  QString m_path;
  std::optional<DocumentData> m_data;
  SnapshotMetadata m_metadata;
};

class QuerySnapshot {
 public:
  QuerySnapshot() = default;
  QuerySnapshot(std::vector<DocumentSnapshot> docs, SnapshotMetadata metadata)
      : m_docs(std::move(docs)), m_metadata(metadata) {}
  const std::vector<DocumentSnapshot>& docs() const { return m_docs; }
  int size() const { return static_cast<int>(m_docs.size()); }
  bool empty() const { return m_docs.empty(); }
  const SnapshotMetadata& metadata() const { return m_metadata; }

 private:
  std::vector<DocumentSnapshot> m_docs;
  SnapshotMetadata m_metadata;
};

using DocumentListener = std::function<void(const DocumentSnapshot&)>;
using QueryListener = std::function<void(const QuerySnapshot&)>;
using ErrorListener = std::function<void(const CloudException&)>;

class DocumentReference {
 public:
  DocumentReference() = default;
  DocumentReference(Firestore* fs, QString path);  // path already validated

  QString id() const;
  const QString& path() const { return m_path; }
  CollectionReference parent() const;
  CollectionReference collection(const QString& relativePath) const;
  Firestore* firestore() const { return m_fs; }

  QCoro::Task<DocumentSnapshot> get(Source source = Source::Default) const;
  // Replaces the document, or merges into it with SetOptions::merged().
  QCoro::Task<> set(const Map& data, const SetOptions& options = {}) const;
  // Changes the given dotted fields; fails "not-found" when the document does not exist.
  QCoro::Task<> update(const Map& fields) const;
  QCoro::Task<> remove() const;
  // Calls `onNext` on the event loop at once (from the local copy when offline) and on every change.
  [[nodiscard]] ListenerRegistration snapshots(DocumentListener onNext, ErrorListener onError = {}) const;

  friend bool operator==(const DocumentReference& a, const DocumentReference& b) {
    return a.m_path == b.m_path;
  }

 private:
  Firestore* m_fs = nullptr;
  QString m_path;
};

class Query {
 public:
  Query() = default;
  Query(Firestore* fs, QuerySpec spec) : m_fs(fs), m_spec(std::move(spec)) {}

  Query where(const QString& field, Op op, const Value& value) const;
  Query where(const FieldPath& field, Op op, const Value& value) const;
  Query whereEqualTo(const QString& field, const Value& value) const {
    return where(field, Op::Equal, value);
  }
  Query orderBy(const QString& field, bool descending = false) const;
  Query orderBy(const FieldPath& field, bool descending = false) const;
  Query limit(int n) const;
  Query limitToLast(int n) const;
  // Cursors take values of the orderBy fields in order.
  Query startAt(Array values) const;
  Query startAfter(Array values) const;
  Query endAt(Array values) const;
  Query endBefore(Array values) const;
  // Cursor at a document: its values of the orderBy fields and its id.
  Query startAfter(const DocumentSnapshot& doc) const;
  Query startAt(const DocumentSnapshot& doc) const;

  QCoro::Task<QuerySnapshot> get(Source source = Source::Default) const;
  [[nodiscard]] ListenerRegistration snapshots(QueryListener onNext, ErrorListener onError = {}) const;

  const QuerySpec& spec() const { return m_spec; }
  Firestore* firestore() const { return m_fs; }

 protected:
  Array _cursorAt(const DocumentSnapshot& doc) const;

  Firestore* m_fs = nullptr;
  QuerySpec m_spec;
};

class CollectionReference : public Query {
 public:
  CollectionReference() = default;
  CollectionReference(Firestore* fs, QString path);  // path already validated

  QString id() const;
  const QString& path() const { return m_path; }
  // A new document with a generated id (nothing is written yet).
  DocumentReference doc() const;
  DocumentReference doc(const QString& relativePath) const;
  // Writes a new document with a generated id.
  QCoro::Task<DocumentReference> add(const Map& data) const;

 private:
  QString m_path;
};

class WriteBatch {
 public:
  explicit WriteBatch(Firestore* fs) : m_fs(fs) {}
  WriteBatch& set(const DocumentReference& ref, const Map& data, const SetOptions& options = {});
  WriteBatch& update(const DocumentReference& ref, const Map& fields);
  WriteBatch& remove(const DocumentReference& ref);
  // All writes or none; a batch commits once.
  QCoro::Task<> commit();
  int size() const { return static_cast<int>(m_writes.size()); }

 private:
  Firestore* m_fs;
  std::vector<Write> m_writes;
  bool m_committed = false;
};

class Transaction {
 public:
  explicit Transaction(Firestore* fs) : m_fs(fs) {}
  // Reads come before writes, as in the service.
  QCoro::Task<DocumentSnapshot> get(const DocumentReference& ref);
  Transaction& set(const DocumentReference& ref, const Map& data, const SetOptions& options = {});
  Transaction& update(const DocumentReference& ref, const Map& fields);
  Transaction& remove(const DocumentReference& ref);

 private:
  friend class Firestore;
  Firestore* m_fs;
  TransactionState m_state;
  std::vector<Write> m_writes;
};

// The document database client. Created by CloudApp with its backend.
class Firestore {
 public:
  explicit Firestore(std::unique_ptr<DocumentBackend> backend);
  ~Firestore();
  Firestore(const Firestore&) = delete;
  Firestore& operator=(const Firestore&) = delete;

  CollectionReference collection(const QString& path);
  DocumentReference doc(const QString& path);
  Query collectionGroup(const QString& collectionId);
  WriteBatch batch() { return WriteBatch(this); }

  // Runs `fn` until its commit succeeds; a conflict ("aborted") retries, up to `maxAttempts`.
  template <class T>
  QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction&)> fn, int maxAttempts = 5);
  QCoro::Task<> runTransaction(std::function<QCoro::Task<>(Transaction&)> fn, int maxAttempts = 5);

  void setSettings(const FirestoreSettings& settings) { m_settings = settings; }
  const FirestoreSettings& settings() const { return m_settings; }

  DocumentBackend& backend() { return *m_backend; }

  // Internal: used by references, batches and transactions.
  QCoro::Task<> _commit(std::vector<Write> writes, TransactionState* tx = nullptr);
  ListenerRegistration _listenDocument(const QString& path, DocumentListener onNext, ErrorListener onError);
  ListenerRegistration _listenQuery(const QuerySpec& spec, QueryListener onNext, ErrorListener onError);
  // Re-reads every listener (after the source of reads changed).
  void _refreshAll();

 private:
  QCoro::Task<> _attempt(std::function<QCoro::Task<>(Transaction&)>& fn);

  std::unique_ptr<DocumentBackend> m_backend;
  std::unique_ptr<ListenerHub> m_listeners;
  FirestoreSettings m_settings;
};

template <class T>
QCoro::Task<T> Firestore::runTransaction(std::function<QCoro::Task<T>(Transaction&)> fn, int maxAttempts) {
  std::optional<T> result;
  co_await runTransaction(std::function<QCoro::Task<>(Transaction&)>(
                              [&](Transaction& tx) -> QCoro::Task<> { result = co_await fn(tx); }),
                          maxAttempts);
  co_return std::move(*result);
}

}  // namespace cloud
