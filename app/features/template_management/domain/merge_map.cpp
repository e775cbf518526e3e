/*
 * Keeps tag and value pairs in one list and searches it from the front; every write passes through
 * set, which keeps each tag unique.
 */
#include "features/template_management/domain/merge_map.h"

MergeMap::MergeMap(std::initializer_list<Entry> entries) {
  for (const Entry& entry : entries) set(entry.first, entry.second);
}

void MergeMap::set(const QString& tag, const QString& value) {
  for (Entry& entry : m_entries) {
    if (entry.first == tag) {
      entry.second = value;
      return;
    }
  }
  m_entries.append({tag, value});
}

const QString* MergeMap::find(const QString& tag) const {
  for (const Entry& entry : m_entries) {
    // Points into the list, so use or copy it before the map is changed.
    if (entry.first == tag) return &entry.second;
  }
  return nullptr;
}

QStringList MergeMap::tags() const {
  QStringList out;
  out.reserve(m_entries.size());
  for (const Entry& entry : m_entries) out.append(entry.first);
  return out;
}
