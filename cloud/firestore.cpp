/*
 * Turns references, queries, batches and transactions into calls on one document backend. Paths
 * are checked and query specs built up front, so bad input throws before the backend is reached.
 * Reads go straight to the backend and come back wrapped as snapshots, while writes from
 * references, batches and transactions meet in _commit, which then tells the listener hub which
 * paths changed. The handles keep a plain Firestore pointer, so the client has to outlive them and
 * their running tasks.
 */
#include "cloud/firestore.h"

#include "cloud/field_path.h"
#include "cloud/guarded_document_backend.h"
#include "cloud/listener_hub.h"

namespace cloud {

// --- ListenerRegistration ---

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& o) noexcept {
  // On self-move, remove() would end the very listener this object is meant to keep.
  if (this != &o) {
    remove();
    m_remove = std::move(o.m_remove);
    // A moved-from std::function has an unspecified value, so without this reset the source's
    // destructor could end the listener just handed over.
    o.m_remove = nullptr;
  }
  return *this;
}

void ListenerRegistration::remove() {
  if (m_remove) {
    // The callback leaves the member before it runs, so a nested or repeated remove() finds
    // nothing and the listener ends only once.
    auto r = std::move(m_remove);
    m_remove = nullptr;
    r();
  }
}

// --- DocumentSnapshot ---

DocumentSnapshot::DocumentSnapshot(Firestore* fs, QString path, std::optional<DocumentData> data,
                                   SnapshotMetadata metadata)
    : m_fs(fs), m_path(std::move(path)), m_data(std::move(data)), m_metadata(metadata) {}

QString DocumentSnapshot::id() const {
  return paths::lastSegment(m_path);
}

DocumentReference DocumentSnapshot::reference() const {
  return DocumentReference(m_fs, m_path);
}

const Map& DocumentSnapshot::data() const {
  // A static map gives the returned reference something lasting to point at when the document is
  // missing.
  static const Map empty;
  return m_data ? m_data->fields : empty;
}

std::optional<Value> DocumentSnapshot::get(const QString& fieldPath) const {
  // This comes before the parse, so a malformed path throws only when the document exists.
  if (!m_data) return std::nullopt;
  const Value* v = lookup(m_data->fields, FieldPath::parse(fieldPath));
  if (!v) return std::nullopt;
  return *v;
}

std::optional<Timestamp> DocumentSnapshot::updateTime() const {
  if (!m_data) return std::nullopt;
  return Timestamp{m_data->updateMicros};
}

std::optional<Timestamp> DocumentSnapshot::createTime() const {
  if (!m_data) return std::nullopt;
  return Timestamp{m_data->createMicros};
}

// --- DocumentReference ---

DocumentReference::DocumentReference(Firestore* fs, QString path) : m_fs(fs), m_path(std::move(path)) {}

QString DocumentReference::id() const {
  return paths::lastSegment(m_path);
}

CollectionReference DocumentReference::parent() const {
  return CollectionReference(m_fs, paths::parentOf(m_path));
}

CollectionReference DocumentReference::collection(const QString& relativePath) const {
  // A document path has an even number of segments, so the relative part must add an odd number:
  // "posts" under "users/u1" makes 3 and passes, "posts/p1" makes 4 and throws.
  paths::split(relativePath);
  return CollectionReference(m_fs, paths::collection(m_path + QLatin1Char('/') + relativePath));
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const {
  // Client and path are copied into the coroutine frame because the reference may be a temporary
  // that is gone when the read resumes.
  Firestore* fs = m_fs;
  const QString path = m_path;
  ReadResult r = co_await fs->backend().get(path, source, nullptr);
  co_return DocumentSnapshot(fs, path, std::move(r.document),
                             SnapshotMetadata{r.fromCache, r.hasPendingWrites});
}

QCoro::Task<> DocumentReference::set(const Map& data, const SetOptions& options) const {
  std::vector<Write> writes{makeSetWrite(m_path, data, options)};
  co_await m_fs->_commit(std::move(writes));
}

QCoro::Task<> DocumentReference::update(const Map& fields) const {
  std::vector<Write> writes{makeUpdateWrite(m_path, fields)};
  co_await m_fs->_commit(std::move(writes));
}

QCoro::Task<> DocumentReference::remove() const {
  std::vector<Write> writes{makeDeleteWrite(m_path)};
  co_await m_fs->_commit(std::move(writes));
}

ListenerRegistration DocumentReference::snapshots(DocumentListener onNext, ErrorListener onError) const {
  return m_fs->_listenDocument(m_path, std::move(onNext), std::move(onError));
}

// --- Query ---

Query Query::where(const QString& field, Op op, const Value& value) const {
  return where(FieldPath::parse(field), op, value);
}

Query Query::where(const FieldPath& field, Op op, const Value& value) const {
  if (field.isEmpty()) throwInvalid(QStringLiteral("A filter needs a field"));
  // The builder methods change a copy, so a base query can be branched freely and a failed
  // validation leaves it as it was.
  Query q = *this;
  Value v = value;
  // Document ids are compared as references, so a plain string id is checked and then prefixed
  // with the collection path: "u1" in "users" becomes "users/u1". Values that are not strings pass
  // through unchanged.
  if (field.isDocumentId() && v.isString()) {
    paths::split(v.toString());
    v = Value(Reference{m_spec.collectionPath() + QLatin1Char('/') + v.toString()});
  }
  q.m_spec.filters.push_back(Filter{field, op, v});
  q.m_spec.validate();
  return q;
}

Query Query::orderBy(const QString& field, bool descending) const {
  return orderBy(FieldPath::parse(field), descending);
}

Query Query::orderBy(const FieldPath& field, bool descending) const {
  Query q = *this;
  // Orders add up in call order, and cursor values are matched to them by position.
  q.m_spec.orders.push_back(OrderBy{field, descending});
  return q;
}

Query Query::limit(int n) const {
  Query q = *this;
  q.m_spec.limit = n;
  // Both limit methods share one number and one flag, so the last call wins:
  // limit(10).limitToLast(5) keeps 5, counted from the end.
  q.m_spec.limitToLast = false;
  q.m_spec.validate();
  return q;
}

Query Query::limitToLast(int n) const {
  Query q = *this;
  q.m_spec.limit = n;
  q.m_spec.limitToLast = true;
  q.m_spec.validate();
  return q;
}

Query Query::startAt(Array values) const {
  Query q = *this;
  // The flag says whether a row equal to the cursor belongs to the result: true here, false for
  // startAfter. A later start cursor replaces an earlier one.
  q.m_spec.start = Bound{std::move(values), true};
  q.m_spec.validate();
  return q;
}

Query Query::startAfter(Array values) const {
  Query q = *this;
  q.m_spec.start = Bound{std::move(values), false};
  q.m_spec.validate();
  return q;
}

Query Query::endAt(Array values) const {
  Query q = *this;
  // The end bound uses the same flag: true keeps the row at the cursor, false stops before it.
  q.m_spec.end = Bound{std::move(values), true};
  q.m_spec.validate();
  return q;
}

Query Query::endBefore(Array values) const {
  Query q = *this;
  q.m_spec.end = Bound{std::move(values), false};
  q.m_spec.validate();
  return q;
}

Array Query::_cursorAt(const DocumentSnapshot& doc) const {
  // This check also guards the dereference of doc.raw() below, which is empty for a missing
  // document.
  if (!doc.exists()) throwInvalid(QStringLiteral("A query cursor needs an existing document"));
  Array values;
  // Walks the normalized orders rather than the caller's own, so the document id joins the cursor
  // and separates rows with equal values. With orderBy("age"), document "u1" of age 30 yields 30
  // followed by its id.
  for (const OrderBy& o : m_spec.normalizedOrders()) {
    const std::optional<Value> v = orderValue(*doc.raw(), o.field);
    if (!v) throwInvalid(QStringLiteral("The cursor document has no field '%1'").arg(o.field.canonical()));
    values.push_back(*v);
  }
  return values;
}

Query Query::startAfter(const DocumentSnapshot& doc) const {
  return startAfter(_cursorAt(doc));
}
Query Query::startAt(const DocumentSnapshot& doc) const {
  return startAt(_cursorAt(doc));
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const {
  Firestore* fs = m_fs;
  QueryResult r = co_await fs->backend().query(m_spec, source);
  std::vector<DocumentSnapshot> docs;
  docs.reserve(r.documents.size());
  for (DocumentData& d : r.documents) {
    // The path is copied out first because the document is moved away in the same call that needs
    // the path.
    QString path = d.path;
    const bool pending = r.pendingPaths.count(path) > 0;
    docs.emplace_back(fs, std::move(path), std::move(d), SnapshotMetadata{r.fromCache, pending});
  }
  // The whole result counts as pending as soon as one path is: with one pending path among three
  // documents, that document and the query snapshot are flagged, the other two are not.
  co_return QuerySnapshot(std::move(docs), SnapshotMetadata{r.fromCache, !r.pendingPaths.empty()});
}

ListenerRegistration Query::snapshots(QueryListener onNext, ErrorListener onError) const {
  return m_fs->_listenQuery(m_spec, std::move(onNext), std::move(onError));
}

// --- CollectionReference ---

namespace {
// Splits "users/u1/posts" into the parent "users/u1" and the collection id "posts".
QuerySpec specFor(const QString& path) {
  QuerySpec s;
  s.parentPath = paths::parentOf(path);
  s.collectionId = paths::lastSegment(path);
  return s;
}
}  // namespace

// The Query base is initialized before m_path, so specFor reads the path before it is moved from.
CollectionReference::CollectionReference(Firestore* fs, QString path)
    : Query(fs, specFor(path)), m_path(std::move(path)) {}

QString CollectionReference::id() const {
  return paths::lastSegment(m_path);
}

DocumentReference CollectionReference::doc() const {
  return DocumentReference(m_fs, m_path + QLatin1Char('/') + paths::generateId());
}

DocumentReference CollectionReference::doc(const QString& relativePath) const {
  // A collection path has an odd number of segments, so the relative part must be odd too: "u1"
  // under "users" makes 2 and passes, "u1/posts" makes 3 and throws.
  paths::split(relativePath);
  return DocumentReference(m_fs, paths::document(m_path + QLatin1Char('/') + relativePath));
}

QCoro::Task<DocumentReference> CollectionReference::add(const Map& data) const {
  // The id is chosen here, before the write, so no answer is needed to learn it. A failed set
  // throws and the caller gets no reference.
  DocumentReference ref = doc();
  co_await ref.set(data);
  co_return ref;
}

// --- WriteBatch ---

WriteBatch& WriteBatch::set(const DocumentReference& ref, const Map& data, const SetOptions& options) {
  m_writes.push_back(makeSetWrite(ref.path(), data, options));
  return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, const Map& fields) {
  m_writes.push_back(makeUpdateWrite(ref.path(), fields));
  return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
  m_writes.push_back(makeDeleteWrite(ref.path()));
  return *this;
}

QCoro::Task<> WriteBatch::commit() {
  if (m_committed)
    throw CloudException(QStringLiteral("failed-precondition"),
                         QStringLiteral("This batch was already committed"));
  // 500 writes pass and 501 throw. The check precedes the flag, so an oversized batch is not
  // marked as committed.
  if (m_writes.size() > 500) throwInvalid(QStringLiteral("A batch holds at most 500 writes"));
  // Set before the await, so a second commit is refused even while the first is running. It stays
  // set after a failure, since the writes have been moved out by then.
  m_committed = true;
  co_await m_fs->_commit(std::move(m_writes));
}

// --- Transaction ---

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference& ref) {
  // The first queued write closes the transaction for reads.
  if (!m_writes.empty()) {
    throwInvalid(QStringLiteral("A transaction must do all its reads before its writes"));
  }
  Firestore* fs = m_fs;
  const QString path = ref.path();
  ReadResult r = co_await fs->backend().get(path, Source::Server, &m_state);
  // Records the version this read saw, 0 for a missing document, in the state that goes to the
  // backend at commit. It must run before the document is moved into the snapshot.
  m_state.readVersions[path] = r.document ? r.document->updateMicros : 0;
  co_return DocumentSnapshot(fs, path, std::move(r.document), SnapshotMetadata{false, false});
}

Transaction& Transaction::set(const DocumentReference& ref, const Map& data, const SetOptions& options) {
  // Only queued here; the writes are sent together once the transaction function has returned.
  m_writes.push_back(makeSetWrite(ref.path(), data, options));
  return *this;
}

Transaction& Transaction::update(const DocumentReference& ref, const Map& fields) {
  m_writes.push_back(makeUpdateWrite(ref.path(), fields));
  return *this;
}

Transaction& Transaction::remove(const DocumentReference& ref) {
  m_writes.push_back(makeDeleteWrite(ref.path()));
  return *this;
}

// --- Firestore ---

Firestore::Firestore(std::unique_ptr<DocumentBackend> backend)
    : m_backend(std::make_unique<GuardedDocumentBackend>(std::move(backend))),
      m_listeners(std::make_unique<ListenerHub>(*this, m_backend->pollIntervalMs())) {
  // Installed after both members exist, because the callback uses the hub.
  m_backend->setLocalChangeListener(
      [this](const std::vector<QString>& paths) { m_listeners->written(paths); });
}

Firestore::~Firestore() {
  // Members are destroyed in reverse order, so the hub goes before the backend. Clearing the
  // callback first keeps a late change report from reaching a destroyed hub.
  m_backend->setLocalChangeListener({});
}

CollectionReference Firestore::collection(const QString& path) {
  return CollectionReference(this, paths::collection(path));
}

DocumentReference Firestore::doc(const QString& path) {
  return DocumentReference(this, paths::document(path));
}

Query Firestore::collectionGroup(const QString& collectionId) {
  // A collection group is matched by a bare id, so a slash is refused here instead of being read
  // as a path.
  if (collectionId.isEmpty() || collectionId.contains(QLatin1Char('/')))
    throwInvalid(QStringLiteral("Invalid collection id '%1' for a collection group").arg(collectionId));
  QuerySpec s;
  s.collectionId = collectionId;
  s.allDescendants = true;
  return Query(this, s);
}

QCoro::Task<> Firestore::_commit(std::vector<Write> writes, TransactionState* tx) {
  std::vector<QString> paths;
  // The paths are gathered before the writes are moved into the backend call. If the commit
  // throws, the notification below is skipped.
  for (const Write& w : writes) paths.push_back(w.path);
  co_await m_backend->commit(std::move(writes), tx);
  m_listeners->written(paths);
}

ListenerRegistration Firestore::_listenDocument(const QString& path, DocumentListener onNext,
                                                ErrorListener onError) {
  return m_listeners->addDocument(path, std::move(onNext), std::move(onError));
}

ListenerRegistration Firestore::_listenQuery(const QuerySpec& spec, QueryListener onNext,
                                             ErrorListener onError) {
  return m_listeners->addQuery(spec, std::move(onNext), std::move(onError));
}

void Firestore::_refreshAll() {
  m_listeners->refreshAll();
}

QCoro::Task<> Firestore::_attempt(std::function<QCoro::Task<>(Transaction&)>& fn) {
  // A new Transaction for each attempt, so no reads or writes of an aborted one carry over.
  Transaction tx(this);
  co_await m_backend->beginTransaction(tx.m_state);
  std::exception_ptr failure;
  try {
    co_await fn(tx);
  } catch (...) {
    // C++ forbids co_await inside a catch handler, so the failure is kept and the rollback is
    // awaited after the block.
    failure = std::current_exception();
  }
  if (failure) {
    try {
      co_await m_backend->rollback(tx.m_state);
    } catch (...) {
      // The first failure is the one the caller needs.
    }
    std::rethrow_exception(failure);
  }
  co_await _commit(std::move(tx.m_writes), &tx.m_state);
}

QCoro::Task<> Firestore::runTransaction(std::function<QCoro::Task<>(Transaction&)> fn, int maxAttempts) {
  for (int attempt = 1;; ++attempt) {
    try {
      co_await _attempt(fn);
      co_return;
    } catch (const CloudException& e) {
      // Only "aborted" is retried. With maxAttempts 5, attempts 1 to 4 loop and the fifth
      // rethrows; a value of 0 or less still runs once. The function may therefore run several
      // times, and its effects outside the transaction repeat.
      if (e.code() != QLatin1String("aborted") || attempt >= maxAttempts) throw;
    }
  }
}

}  // namespace cloud
