#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

namespace kit {

// The signal half of every notifier (templates cannot declare Qt signals).
class NotifierBase : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

 signals:
  void changed();
};

// Holds one immutable state value; a new value replaces it whole and emits changed().
template <class State>
class Notifier : public NotifierBase {
 public:
  explicit Notifier(State initial = State{}) : m_state(std::move(initial)) {}

  const State& state() const { return m_state; }

  void setState(State next) {
    m_state = std::move(next);
    emit changed();
  }

  // Copy-with: edit a copy of the state and publish it.
  template <class Fn>
  void update(Fn&& edit) {
    State next = m_state;
    edit(next);
    setState(std::move(next));
  }

 private:
  State m_state;
};

// Calls `onChange` whenever `notifier` changes, for as long as `context` lives.
inline QMetaObject::Connection subscribe(const QObject* context, NotifierBase* notifier,
                                         std::function<void()> onChange) {
  return QObject::connect(notifier, &NotifierBase::changed, context, std::move(onChange));
}

// The value of work that completes later: loading, then data or an error.
template <class T>
class AsyncValue {
 public:
  struct Loading {};
  struct Error {
    QString message;
    std::exception_ptr exception;
  };

  static AsyncValue loading() { return AsyncValue(Loading{}); }
  static AsyncValue data(T value) { return AsyncValue(std::move(value)); }
  static AsyncValue error(QString message, std::exception_ptr e = nullptr) {
    return AsyncValue(Error{std::move(message), e});
  }

  AsyncValue() : m_value(Loading{}) {}

  bool isLoading() const { return std::holds_alternative<Loading>(m_value); }
  bool hasValue() const { return std::holds_alternative<T>(m_value); }
  bool hasError() const { return std::holds_alternative<Error>(m_value); }

  const T* value() const { return std::get_if<T>(&m_value); }
  const T& valueOr(const T& fallback) const { return hasValue() ? std::get<T>(m_value) : fallback; }
  QString errorMessage() const { return hasError() ? std::get<Error>(m_value).message : QString(); }

 private:
  explicit AsyncValue(Loading l) : m_value(l) {}
  explicit AsyncValue(T v) : m_value(std::move(v)) {}
  explicit AsyncValue(Error e) : m_value(std::move(e)) {}

  std::variant<Loading, T, Error> m_value;
};

template <class T>
class AsyncNotifier : public Notifier<AsyncValue<T>> {
 public:
  AsyncNotifier() : Notifier<AsyncValue<T>>(AsyncValue<T>::loading()) {}
};

}  // namespace kit
