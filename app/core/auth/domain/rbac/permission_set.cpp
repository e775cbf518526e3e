/*
 * Keeps a list for the order and a hash set for fast lookup. Both change only in insert, which
 * keeps them equal; a repeated key stays at its first position.
 */
#include "core/auth/domain/rbac/permission_set.h"

PermissionSet::PermissionSet(std::initializer_list<QString> keys) {
  for (const QString& key : keys) insert(key);
}

PermissionSet PermissionSet::fromList(const QStringList& keys) {
  PermissionSet set;
  for (const QString& key : keys) set.insert(key);
  return set;
}

bool PermissionSet::insert(const QString& key) {
  if (m_index.contains(key)) return false;
  m_index.insert(key);
  m_keys.append(key);
  return true;
}

void PermissionSet::insertAll(const PermissionSet& other) {
  for (const QString& key : other) insert(key);
}
