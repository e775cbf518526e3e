/*
 * Turns single reads into live snapshots. A new listener goes through _add into m_items and gets
 * its first _refresh; written(), refreshAll() and the shared poll timer lead to that same
 * _refresh. It starts at most one _run per listener, and a call that comes in meanwhile just sets
 * `dirty`, which sends _run round its loop again. _run reads through the backend, compares a
 * fingerprint with `lastSeen` and posts the callback to m_context. Because reads suspend, `alive`
 * and `removed` are checked after them, before the hub or the callbacks are used.
 */
#include "cloud/listener_hub.h"

#include "cloud/value_codec.h"
#include "kit/async.h"
#include "kit/clock.h"

#include <QMetaObject>

namespace cloud {

// Held jointly by m_items, a running _run and posted callbacks, so it can outlive its removal;
// `removed` is what tells those holders to stop. `isQuery` decides whether spec and onQuery or
// path and onDocument are in use.
struct ListenerHub::Listener {
  quint64 id = 0;
  bool isQuery = false;
  QString path;
  QuerySpec spec;
  DocumentListener onDocument;
  QueryListener onQuery;
  ErrorListener onError;
  bool running = false;
  bool dirty = false;
  bool removed = false;
  bool emitted = false;
  std::string lastSeen;  // what was last emitted, in comparable form
};

struct ListenerHub::Poll {
  kit::TimerHandle timer;
};

namespace {
// Builds the string that decides whether a read is news: source, document order, paths, pending
// marks, update times and fields all count. Document a/b from the service with a queued write
// starts as "s*a/b"; the same read from the local copy starts with "c" and so differs.
std::string fingerprint(const std::vector<DocumentData>& docs, bool fromCache,
                        const std::set<QString>& pending) {
  std::string out = fromCache ? "c" : "s";
  for (const DocumentData& d : docs) {
    if (pending.count(d.path)) out += '*';
    out += d.path.toStdString();
    out += '\x1f';
    out += std::to_string(d.updateMicros);
    out += codec::encodeStored(d.fields);
    out += '\x1e';
  }
  return out;
}
}  // namespace

ListenerHub::ListenerHub(Firestore& fs, int pollIntervalMs) : m_fs(fs), m_pollMs(pollIntervalMs) {}

ListenerHub::~ListenerHub() {
  // Runs and callbacks that still hold a listener see the flag and deliver nothing more.
  for (auto& [id, l] : m_items) l->removed = true;
}

// Registers a listener, reads its first value at once, and hands back its removal.
ListenerRegistration ListenerHub::_add(std::shared_ptr<Listener> l) {
  l->id = m_nextId++;
  m_items[l->id] = l;
  _startPolling();
  _refresh(l);
  // The registration may outlive the hub, so `alive` is tested before `this` is used. A second
  // call finds no such id and does nothing.
  return ListenerRegistration([this, alive = m_tasks.alive(), id = l->id] {
    if (!alive) return;
    auto it = m_items.find(id);
    if (it == m_items.end()) return;
    it->second->removed = true;
    m_items.erase(it);
  });
}

ListenerRegistration ListenerHub::addDocument(const QString& path, DocumentListener onNext,
                                              ErrorListener onError) {
  auto l = std::make_shared<Listener>();
  l->path = path;
  l->onDocument = std::move(onNext);
  l->onError = std::move(onError);
  return _add(std::move(l));
}

ListenerRegistration ListenerHub::addQuery(const QuerySpec& spec, QueryListener onNext,
                                           ErrorListener onError) {
  auto l = std::make_shared<Listener>();
  l->isQuery = true;
  l->spec = spec;
  l->onQuery = std::move(onNext);
  l->onError = std::move(onError);
  return _add(std::move(l));
}

void ListenerHub::written(const std::vector<QString>& paths) {
  // The loop walks a copy, so a listener added or removed while refreshes start cannot invalidate
  // its iterator.
  auto items = m_items;
  for (auto& [id, l] : items) {
    bool touched = false;
    for (const QString& p : paths) {
      if (l->isQuery ? l->spec.inScope(p) : l->path == p) {
        touched = true;
        break;
      }
    }
    if (touched) _refresh(l);
  }
}

void ListenerHub::refreshAll() {
  auto items = m_items;
  for (auto& [id, l] : items) _refresh(l);
}

void ListenerHub::_startPolling() {
  // An interval of zero or less means no polling. One timer serves all listeners, and a set m_poll
  // keeps later calls from starting another.
  if (m_pollMs <= 0 || m_poll) return;
  m_poll = std::make_unique<Poll>();
  m_poll->timer = kit::Clock::instance().periodic(std::chrono::milliseconds(m_pollMs),
                                                  [this, alive = m_tasks.alive()] {
    if (alive) refreshAll();
  });
}

void ListenerHub::_refresh(const std::shared_ptr<Listener>& l) {
  if (l->running) {
    l->dirty = true;
    return;
  }
  l->running = true;
  m_tasks.spawn(_run(l), QStringLiteral("cloud.listener"));
}

QCoro::Task<> ListenerHub::_run(std::shared_ptr<Listener> l) {
  const kit::Alive alive = m_tasks.alive();
  Firestore* fs = &m_fs;
  do {
    l->dirty = false;
    if (l->removed) break;
    // Whatever a refresh fails with ends as one error for this listener only: the loop goes on
    // and `running` is cleared below, so the next change refreshes it (and every other) again.
    std::exception_ptr failure;
    try {
      std::string seen;
      std::function<void()> deliver;
      if (l->isQuery) {
        QueryResult r = co_await fs->backend().query(l->spec, Source::Default);
        if (!alive || l->removed) break;
        seen = fingerprint(r.documents, r.fromCache, r.pendingPaths);
        std::vector<DocumentSnapshot> docs;
        for (DocumentData& d : r.documents) {
          // Copied first, because `d` is moved from in the same call that needs the path.
          const QString path = d.path;
          docs.emplace_back(fs, path, std::move(d),
                            SnapshotMetadata{r.fromCache, r.pendingPaths.count(path) > 0});
        }
        QuerySnapshot snap(std::move(docs), SnapshotMetadata{r.fromCache, !r.pendingPaths.empty()});
        deliver = [l, snap] { l->onQuery(snap); };
      } else {
        ReadResult r = co_await fs->backend().get(l->path, Source::Default, nullptr);
        if (!alive || l->removed) break;
        std::vector<DocumentData> one;
        if (r.document) one.push_back(*r.document);
        std::set<QString> pending;
        if (r.hasPendingWrites) pending.insert(l->path);
        seen = fingerprint(one, r.fromCache, pending) + (r.document ? "" : "-");
        DocumentSnapshot snap(fs, l->path, r.document, SnapshotMetadata{r.fromCache, r.hasPendingWrites});
        deliver = [l, snap] { l->onDocument(snap); };
      }
      if (!l->emitted || seen != l->lastSeen) {
        l->emitted = true;
        l->lastSeen = seen;
        // The callback runs later from the event loop, not inside the read. The listener may be
        // removed in between, hence the second test of `removed`; destroying m_context with the
        // hub discards calls still waiting.
        QMetaObject::invokeMethod(
            m_context.get(),
            [l, deliver] {
              if (!l->removed) deliver();
            },
            Qt::QueuedConnection);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    if (!alive || l->removed) break;
    // After an error the next good read is shown even when it equals the last one shown.
    l->emitted = false;
    if (l->onError) {
      QMetaObject::invokeMethod(
          m_context.get(),
          [l, e = asCloudException(failure)] {
            if (!l->removed) l->onError(e);
          },
          Qt::QueuedConnection);
    }
  } while (l->dirty && alive);
  l->running = false;
}

}  // namespace cloud
