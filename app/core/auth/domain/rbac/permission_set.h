#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A set of permission keys that remembers the order in which keys were first added.
class PermissionSet {
 public:
  PermissionSet() = default;
  PermissionSet(std::initializer_list<QString> keys);
  static PermissionSet fromList(const QStringList& keys);

  // Adds `key` unless it is already there; returns whether it was added.
  bool insert(const QString& key);
  void insertAll(const PermissionSet& other);
  bool contains(const QString& key) const { return m_index.contains(key); }
  qsizetype size() const { return m_keys.size(); }
  bool isEmpty() const { return m_keys.isEmpty(); }
  // The keys in insertion order.
  const QStringList& keys() const { return m_keys; }

  QStringList::const_iterator begin() const { return m_keys.cbegin(); }
  QStringList::const_iterator end() const { return m_keys.cend(); }

  // Same keys in the same order.
  bool operator==(const PermissionSet& other) const { return m_keys == other.m_keys; }

 private:
  QStringList m_keys;
  QSet<QString> m_index;
};
