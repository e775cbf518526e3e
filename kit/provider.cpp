/*
 * Creates values on first read, keeps them by ProviderKey, and drops them along with what watched
 * them. obtain() runs the factory, or its override, with a Ref; Ref::watch reads the dependency
 * through obtain() again and records the link with addDependency(). A change in a value's notifier
 * drops its dependents but not the value itself, while invalidateKey() drops both. An entry
 * without a value only records links for a value under construction.
 */
#include "kit/provider.h"

#include <algorithm>

namespace kit {

namespace {
ProviderContainer* g_current = nullptr;
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject* parent) : QObject(parent) {
  // Of two overrides for one provider, the later wins.
  for (auto& o : overrides) m_overrides[o.provider] = std::move(o);
}

ProviderContainer::~ProviderContainer() {
  dispose();
  if (g_current == this) g_current = nullptr;
}

ProviderContainer* ProviderContainer::current() {
  return g_current;
}

void ProviderContainer::setCurrent(ProviderContainer* container) {
  g_current = container;
}

void* ProviderContainer::obtain(const ProviderKey& key, const QString& name, const ErasedFactory& make,
                                NotifierCast cast) {
  if (auto it = m_entries.find(key); it != m_entries.end() && it->second.value) return it->second.value.get();
  // Values still present were returned above, so a clean-up may read them; a new one would miss
  // the disposal order already drawn up.
  if (m_disposing) throw std::logic_error("provider read while the container is being disposed");
  // When A reads B and B reads A, m_creating holds [A, B] and A is found.
  if (std::find(m_creating.begin(), m_creating.end(), key) != m_creating.end()) {
    throw std::logic_error(("provider depends on itself: " + name).toStdString());
  }

  Entry entry;
  entry.name = name;
  m_creating.push_back(key);
  std::shared_ptr<void> value;
  try {
    Ref ref(*this, key, &entry.disposers);
    if (auto o = m_overrides.find(key.provider); o != m_overrides.end()) {
      value = o->second.factory(ref, key.arg);
    } else {
      value = make(ref);
    }
  } catch (...) {
    m_creating.pop_back();
    // Dependencies recorded during a failed creation must not point at a missing entry.
    for (auto& [k, e] : m_entries) e.dependents.erase(key);
    if (auto p = m_entries.find(key); p != m_entries.end() && !p->second.value) m_entries.erase(p);
    for (auto& d : entry.disposers) d();
    throw;
  }
  m_creating.pop_back();
  if (!value) throw std::logic_error(("provider created no value: " + name).toStdString());

  // Dependencies were recorded on a pending entry; move them into the stored one.
  auto pending = m_entries.find(key);
  if (pending != m_entries.end()) {
    entry.dependencies = std::move(pending->second.dependencies);
    m_entries.erase(pending);
  }
  entry.value = std::move(value);
  // Counted after the factory ran: if B's factory first creates A, A gets 1 and B gets 2, so
  // dispose() ends B before A.
  entry.sequence = ++m_sequence;
  if (cast) {
    entry.notifier = cast(entry.value.get());
    const ProviderKey k = key;
    entry.connection = connect(entry.notifier, &NotifierBase::changed, this, [this, k] {
      auto it = m_entries.find(k);
      if (it == m_entries.end()) return;
      // A copy, since invalidateKey() below erases each dependent from the stored set.
      const auto dependents = it->second.dependents;
      for (const auto& d : dependents) invalidateKey(d);
      emit providerChanged(k.provider, k.arg);
    });
  }
  auto [it, inserted] = m_entries.emplace(key, std::move(entry));
  return it->second.value.get();
}

void ProviderContainer::addDependency(const ProviderKey& dependent, const ProviderKey& dependency) {
  if (dependent == dependency) return;
  m_entries[dependency].dependents.insert(dependent);
  // The dependent may still be under construction: keep its side on a pending record.
  m_entries[dependent].dependencies.insert(dependency);
}

void ProviderContainer::invalidateKey(const ProviderKey& key) {
  auto it = m_entries.find(key);
  if (it == m_entries.end() || !it->second.value) return;  // absent or still being created
  const auto dependents = it->second.dependents;
  const auto dependencies = it->second.dependencies;
  // Taken out of the map before clean-ups and listeners run, so a read from there cannot return
  // the value being dropped.
  Entry entry = std::move(it->second);
  m_entries.erase(it);
  for (const auto& dep : dependencies) {
    if (auto d = m_entries.find(dep); d != m_entries.end()) d->second.dependents.erase(key);
  }
  disposeEntry(entry);
  for (const auto& d : dependents) invalidateKey(d);
  emit providerChanged(key.provider, key.arg);
}

// Disconnects first, so that a clean-up which changes the notifier sets off no invalidation.
// Clean-ups run in reverse order of registration, and one that throws does not stop the rest.
void ProviderContainer::disposeEntry(Entry& e) {
  if (e.connection) disconnect(e.connection);
  for (auto d = e.disposers.rbegin(); d != e.disposers.rend(); ++d) {
    try {
      (*d)();
    } catch (...) {
    }
  }
  e.disposers.clear();
  e.value.reset();
}

void ProviderContainer::dispose() {
  m_disposing = true;
  std::vector<std::pair<quint64, ProviderKey>> order;
  for (const auto& [k, e] : m_entries) {
    if (e.value) order.emplace_back(e.sequence, k);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [seq, k] : order) {
    // Looked up again, as a clean-up may have invalidated this key meanwhile.
    auto it = m_entries.find(k);
    if (it != m_entries.end()) disposeEntry(it->second);
  }
  m_entries.clear();
  // From here the container can be used again: the next read creates its value anew.
  m_disposing = false;
}

}  // namespace kit

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_provider.cpp"
#include "moc_notifier.cpp"
