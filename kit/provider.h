#pragma once

#include "kit/async.h"
#include "kit/notifier.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace kit {

class ProviderContainer;
template <class T>
class Provider;
template <class T, class Arg>
class Family;

// Identifies one provided value: the provider, and for families the argument's key.
struct ProviderKey {
  const void* provider = nullptr;
  QString arg;
  bool operator<(const ProviderKey& o) const {
    return provider != o.provider ? std::less<const void*>()(provider, o.provider) : arg < o.arg;
  }
  bool operator==(const ProviderKey& o) const { return provider == o.provider && arg == o.arg; }
};

// How a family argument becomes part of a key.
inline QString providerArgKey(const QString& v) {
  return v;
}
inline QString providerArgKey(const std::string& v) {
  return QString::fromStdString(v);
}
// None and every text stay apart (none is not the empty text).
inline QString providerArgKey(const std::optional<QString>& v) {
  return v ? QLatin1Char('=') + *v : QString();
}
template <class A>
requires std::is_arithmetic_v<A> QString providerArgKey(A v) {
  return QString::number(v);
}
template <class A>
requires requires(const A& a) {
  a.providerKey();
}
QString providerArgKey(const A& a) {
  return a.providerKey();
}

// What a provider's create function is given: read or watch other providers,
// and register clean-up for when the value is disposed.
class Ref {
 public:
  template <class T>
  T& read(const Provider<T>& p);
  template <class T>
  T& watch(const Provider<T>& p);
  template <class T, class A>
  T& read(const Family<T, A>& f, const A& arg);
  template <class T, class A>
  T& watch(const Family<T, A>& f, const A& arg);

  void onDispose(std::function<void()> fn) { m_disposers->push_back(std::move(fn)); }
  ProviderContainer& container() { return m_container; }

 private:
  friend class ProviderContainer;
  Ref(ProviderContainer& c, ProviderKey self, std::vector<std::function<void()>>* disposers)
      : m_container(c), m_self(std::move(self)), m_disposers(disposers) {}
  ProviderContainer& m_container;
  ProviderKey m_self;
  std::vector<std::function<void()>>* m_disposers;
};

using ErasedFactory = std::function<std::shared_ptr<void>(Ref&)>;
using NotifierCast = NotifierBase* (*)(void*);

template <class T>
NotifierCast notifierCastFor() {
  if constexpr (std::is_base_of_v<NotifierBase, T>) {
    return [](void* p) -> NotifierBase* { return static_cast<T*>(p); };
  } else {
    return nullptr;
  }
}

// Replaces a provider (or a whole family) inside one container.
struct Override {
  const void* provider = nullptr;
  std::function<std::shared_ptr<void>(Ref&, const QString& arg)> factory;
};

// A provided value of type T, created on first read and kept until disposed.
template <class T>
class Provider {
 public:
  using Create = std::function<std::shared_ptr<T>(Ref&)>;

  Provider(QString name, Create create) : m_name(std::move(name)), m_create(std::move(create)) {}

  const QString& name() const { return m_name; }

  Override overrideWith(Create create) const {
    return Override{this,
                    [create](Ref& r, const QString&) { return std::static_pointer_cast<void>(create(r)); }};
  }
  Override overrideWithValue(std::shared_ptr<T> value) const {
    return Override{this, [value](Ref&, const QString&) { return std::static_pointer_cast<void>(value); }};
  }

 private:
  friend class ProviderContainer;
  QString m_name;
  Create m_create;
};

// A provider per argument value (`userProvider(uid)`), each created once.
template <class T, class Arg>
class Family {
 public:
  using Create = std::function<std::shared_ptr<T>(Ref&, const Arg&)>;

  Family(QString name, Create create) : m_name(std::move(name)), m_create(std::move(create)) {}
  const QString& name() const { return m_name; }

  // Overrides every member of the family.
  Override overrideWith(Create create) const {
    return Override{this, [this, create](Ref& r, const QString& key) {
                      return std::static_pointer_cast<void>(create(r, m_pendingArgs.at(key)));
                    }};
  }

 private:
  friend class ProviderContainer;
  QString m_name;
  Create m_create;
  // Arguments by key while their value is being created (for overrides).
  mutable std::map<QString, Arg> m_pendingArgs;
};

// Holds every provided value of the application (or of one test).
class ProviderContainer : public QObject {
  Q_OBJECT
 public:
  explicit ProviderContainer(std::vector<Override> overrides = {}, QObject* parent = nullptr);
  ~ProviderContainer() override;

  template <class T>
  T& read(const Provider<T>& p) {
    return *static_cast<T*>(obtain(ProviderKey{&p, {}}, p.m_name, erase(p), notifierCastFor<T>()));
  }

  template <class T, class A>
  T& read(const Family<T, A>& f, const A& arg) {
    const QString key = providerArgKey(arg);
    f.m_pendingArgs.insert_or_assign(key, arg);
    ErasedFactory make = [&f, arg](Ref& r) { return std::static_pointer_cast<void>(f.m_create(r, arg)); };
    void* v = obtain(ProviderKey{&f, key}, f.m_name + QLatin1Char('(') + key + QLatin1Char(')'), make,
                     notifierCastFor<T>());
    f.m_pendingArgs.erase(key);
    return *static_cast<T*>(v);
  }

  template <class T>
  bool exists(const Provider<T>& p) const {
    return m_entries.count(ProviderKey{&p, {}}) > 0;
  }

  // Drops the value (and everything that watched it); the next read creates it again.
  template <class T>
  void invalidate(const Provider<T>& p) {
    invalidateKey(ProviderKey{&p, {}});
  }
  template <class T, class A>
  void invalidate(const Family<T, A>& f, const A& arg) {
    invalidateKey(ProviderKey{&f, providerArgKey(arg)});
  }

  // Calls `onChange` whenever the provider's notifier changes or the value is
  // recreated, for as long as `context` lives.
  template <class T>
  QMetaObject::Connection listen(const Provider<T>& p, const QObject* context,
                                 std::function<void()> onChange) {
    read(p);
    const ProviderKey key{&p, {}};
    return connect(this, &ProviderContainer::providerChanged, context,
                   [key, onChange = std::move(onChange)](const void* provider, const QString& arg) {
                     if (provider == key.provider && arg == key.arg) onChange();
                   });
  }

  // Disposes every value, newest first.
  void dispose();

  int size() const { return static_cast<int>(m_entries.size()); }

  // The application's container (set by the root application; tests set their own).
  static ProviderContainer* current();
  static void setCurrent(ProviderContainer* container);

 signals:
  void providerChanged(const void* provider, const QString& arg);

 private:
  friend class Ref;
  struct Entry {
    std::shared_ptr<void> value;
    NotifierBase* notifier = nullptr;
    std::vector<std::function<void()>> disposers;
    std::set<ProviderKey> dependents;
    std::set<ProviderKey> dependencies;
    QMetaObject::Connection connection;
    quint64 sequence = 0;
    QString name;
  };

  template <class T>
  static ErasedFactory erase(const Provider<T>& p) {
    return [&p](Ref& r) { return std::static_pointer_cast<void>(p.m_create(r)); };
  }

  void* obtain(const ProviderKey& key, const QString& name, const ErasedFactory& make, NotifierCast cast);
  void addDependency(const ProviderKey& dependent, const ProviderKey& dependency);
  void invalidateKey(const ProviderKey& key);
  void disposeEntry(Entry& e);

  std::map<const void*, Override> m_overrides;
  std::map<ProviderKey, Entry> m_entries;
  std::vector<ProviderKey> m_creating;
  quint64 m_sequence = 0;
  bool m_disposing = false;
};

template <class T>
T& Ref::read(const Provider<T>& p) {
  return m_container.read(p);
}

template <class T>
T& Ref::watch(const Provider<T>& p) {
  T& v = m_container.read(p);
  m_container.addDependency(m_self, ProviderKey{&p, {}});
  return v;
}

template <class T, class A>
T& Ref::read(const Family<T, A>& f, const A& arg) {
  return m_container.read(f, arg);
}

template <class T, class A>
T& Ref::watch(const Family<T, A>& f, const A& arg) {
  T& v = m_container.read(f, arg);
  m_container.addDependency(m_self, ProviderKey{&f, providerArgKey(arg)});
  return v;
}

namespace detail {

// Creates the notifier of one asynchronous value and publishes the outcome of `task` into it, unless
// the notifier was dropped meanwhile.
template <class T>
std::shared_ptr<AsyncNotifier<T>> publishOutcome(QCoro::Task<T> task, const QString& tag) {
  auto notifier = std::make_shared<AsyncNotifier<T>>();
  std::weak_ptr<AsyncNotifier<T>> weak = notifier;
  auto run = [](QCoro::Task<T> work, std::weak_ptr<AsyncNotifier<T>> target) -> QCoro::Task<> {
    try {
      T value = co_await std::move(work);
      if (auto n = target.lock()) n->setState(AsyncValue<T>::data(std::move(value)));
    } catch (...) {
      if (auto n = target.lock())
        n->setState(AsyncValue<T>::error(describeException(std::current_exception()), std::current_exception()));
    }
  };
  detached(run(std::move(task), weak), tag);
  return notifier;
}

}  // namespace detail

// A provider whose value is the outcome of asynchronous work: loading, then data or error.
// Recreated (and so fetched again) when a provider it watched changes.
// `work` may read and watch through its `Ref&` only before its first suspension: the Ref lives
// on the creating call's stack. It passes on values (a user, a client, a service pointer it
// uses before it suspends) to whatever it awaits.
template <class T>
Provider<AsyncNotifier<T>> futureProvider(QString name, std::function<QCoro::Task<T>(Ref&)> work) {
  return Provider<AsyncNotifier<T>>(std::move(name), [work](Ref& ref) {
    return detail::publishOutcome<T>(work(ref), QStringLiteral("futureProvider"));
  });
}

// The same per argument value: each argument's work runs on its first read, and its outcome is kept.
// `work` takes its own copy of the argument, which a coroutine keeps across its suspensions.
template <class T, class A>
Family<AsyncNotifier<T>, A> futureFamily(QString name, std::function<QCoro::Task<T>(Ref&, A)> work) {
  return Family<AsyncNotifier<T>, A>(std::move(name), [work](Ref& ref, const A& arg) {
    return detail::publishOutcome<T>(work(ref, arg), QStringLiteral("futureFamily"));
  });
}

}  // namespace kit
