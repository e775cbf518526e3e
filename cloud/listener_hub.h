#pragma once

#include "cloud/firestore.h"
#include "kit/task_scope.h"

#include <QObject>

#include <map>
#include <memory>
#include <set>

namespace cloud {

// The snapshot listeners of one Firestore: each re-reads its document or query after a
// committed write that can touch it, on every poll where the backend has no push, and when
// the source of reads changes; it emits on the event loop only when what it saw changed.
class ListenerHub {
 public:
  ListenerHub(Firestore& fs, int pollIntervalMs);
  ~ListenerHub();

  ListenerRegistration addDocument(const QString& path, DocumentListener onNext, ErrorListener onError);
  ListenerRegistration addQuery(const QuerySpec& spec, QueryListener onNext, ErrorListener onError);

  // After a commit: refresh the listeners that the written paths may touch.
  void written(const std::vector<QString>& paths);
  void refreshAll();

 private:
  struct Listener;
  ListenerRegistration _add(std::shared_ptr<Listener> l);
  void _refresh(const std::shared_ptr<Listener>& l);
  QCoro::Task<> _run(std::shared_ptr<Listener> l);
  void _startPolling();

  Firestore& m_fs;
  int m_pollMs;
  quint64 m_nextId = 1;
  std::map<quint64, std::shared_ptr<Listener>> m_items;
  std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
  struct Poll;
  std::unique_ptr<Poll> m_poll;
  kit::TaskScope m_tasks;
};

}  // namespace cloud
