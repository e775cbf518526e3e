#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace kit {

// Ends a stream subscription when destroyed (or on cancel()).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : m_cancel(std::move(o.m_cancel)) { o.m_cancel = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      cancel();
      m_cancel = std::move(o.m_cancel);
      o.m_cancel = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (m_cancel) {
      auto c = std::move(m_cancel);
      m_cancel = nullptr;
      c();
    }
  }
  bool active() const { return static_cast<bool>(m_cancel); }

 private:
  std::function<void()> m_cancel;
};

// A broadcast stream whose source runs only while someone listens: `onListen`
// starts it when the first listener arrives, `onCancel` stops it when the last leaves.
template <class T>
class BroadcastStream {
  struct State {
    std::map<quint64, std::function<void(const T&)>> listeners;
    quint64 nextId = 1;
    std::function<void()> onListen;
    std::function<void()> onCancel;
    bool running = false;
  };

 public:
  BroadcastStream(std::function<void()> onListen = {}, std::function<void()> onCancel = {})
      : m_state(std::make_shared<State>()) {
    m_state->onListen = std::move(onListen);
    m_state->onCancel = std::move(onCancel);
  }

  void setHooks(std::function<void()> onListen, std::function<void()> onCancel) {
    m_state->onListen = std::move(onListen);
    m_state->onCancel = std::move(onCancel);
  }

  [[nodiscard]] Subscription listen(std::function<void(const T&)> onEvent) {
    const quint64 id = m_state->nextId++;
    m_state->listeners[id] = std::move(onEvent);
    if (!m_state->running) {
      m_state->running = true;
      if (m_state->onListen) m_state->onListen();
    }
    std::weak_ptr<State> weak = m_state;
    return Subscription([weak, id] {
      auto s = weak.lock();
      if (!s) return;
      s->listeners.erase(id);
      if (s->listeners.empty() && s->running) {
        s->running = false;
        if (s->onCancel) s->onCancel();
      }
    });
  }

  // Subscribes for as long as `context` lives (a screen unsubscribes with its lifetime).
  void listen(QObject* context, std::function<void(const T&)> onEvent) {
    QPointer<QObject> guard(context);
    auto sub = std::make_shared<Subscription>(listen([guard, onEvent = std::move(onEvent)](const T& v) {
      if (guard) onEvent(v);
    }));
    QObject::connect(context, &QObject::destroyed, [sub] { sub->cancel(); });
  }

  void add(const T& event) {
    // Copy first: a listener may unsubscribe (or subscribe) while being called.
    auto listeners = m_state->listeners;
    for (auto& [id, fn] : listeners) {
      if (m_state->listeners.count(id)) fn(event);
    }
  }

  // Emits into this stream without keeping it alive (for the stream's own source hooks,
  // which would otherwise form a reference cycle with it).
  std::function<void(const T&)> sink() const {
    std::weak_ptr<State> weak = m_state;
    return [weak](const T& event) {
      if (auto s = weak.lock()) BroadcastStream(s).add(event);
    };
  }

  bool hasListener() const { return !m_state->listeners.empty(); }
  int listenerCount() const { return static_cast<int>(m_state->listeners.size()); }

 private:
  explicit BroadcastStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  std::shared_ptr<State> m_state;
};

}  // namespace kit
