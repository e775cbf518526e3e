/*
 * Wraps a document backend so that failures of its reads, commits and transaction steps reach the
 * caller as cloud exceptions. Each method packs its arguments into a callable, which guarded()
 * keeps in its frame and awaits. Change reports travel the other way, from the inner backend
 * through _localChange.
 */
#include "cloud/guarded_document_backend.h"

#include "cloud/cloud_exception.h"

#include <type_traits>

namespace cloud {

namespace {

// Awaits one step of the inner backend and turns whatever it failed with into the cloud's own
// failure. The await goes into a local inside the try: GCC 12 leaks frames of awaits elsewhere.
template <class T, class Call>
QCoro::Task<T> guarded(Call call) {
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<T>) {
      // The call itself sits inside the try, so a throw before the first suspension is converted
      // too.
      co_await call();
      co_return;
    } else {
      T result = co_await call();
      co_return result;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  throw asCloudException(failure);
}

}  // namespace

GuardedDocumentBackend::GuardedDocumentBackend(std::unique_ptr<DocumentBackend> inner)
    : m_inner(std::move(inner)) {
  m_inner->setLocalChangeListener([this](const std::vector<QString>& paths) { _localChange(paths); });
}

GuardedDocumentBackend::~GuardedDocumentBackend() {
  // The callback holds this object's address, so it is cleared while the inner backend is still
  // alive.
  m_inner->setLocalChangeListener({});
}

QCoro::Task<ReadResult> GuardedDocumentBackend::get(QString path, Source source, TransactionState* tx) {
  // The callable owns the path, but the inner backend is a plain pointer, so this object must
  // outlive the task.
  return guarded<ReadResult>(
      [inner = m_inner.get(), path = std::move(path), source, tx] { return inner->get(path, source, tx); });
}

QCoro::Task<QueryResult> GuardedDocumentBackend::query(QuerySpec query, Source source) {
  return guarded<QueryResult>(
      [inner = m_inner.get(), query = std::move(query), source] { return inner->query(query, source); });
}

QCoro::Task<> GuardedDocumentBackend::commit(std::vector<Write> writes, TransactionState* tx) {
  // Mutable lets the writes be moved out, so this callable can run only once.
  return guarded<void>([inner = m_inner.get(), writes = std::move(writes), tx]() mutable {
    return inner->commit(std::move(writes), tx);
  });
}

QCoro::Task<> GuardedDocumentBackend::beginTransaction(TransactionState& tx) {
  // The state stays the caller's and must live until the task ends.
  return guarded<void>([inner = m_inner.get(), state = &tx] { return inner->beginTransaction(*state); });
}

QCoro::Task<> GuardedDocumentBackend::rollback(TransactionState& tx) {
  return guarded<void>([inner = m_inner.get(), state = &tx] { return inner->rollback(*state); });
}

}  // namespace cloud
