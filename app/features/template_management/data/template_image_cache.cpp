/*
 * Finds and stores decoded images through a list in order of use and a hash of iterators into it;
 * entries join and leave both together.
 */
#include "features/template_management/data/template_image_cache.h"

std::optional<QImage> TemplateImageCache::find(const QString& url) {
  const auto found = m_byUrl.constFind(url);
  if (found == m_byUrl.cend()) return std::nullopt;
  // splice moves the node without copying it, so the iterator held in the hash stays valid.
  m_entries.splice(m_entries.begin(), m_entries, *found);
  return m_entries.front().image;
}

void TemplateImageCache::insert(const QString& url, const QImage& image) {
  const auto found = m_byUrl.constFind(url);
  // The old image goes even when the new one is then refused.
  if (found != m_byUrl.cend()) _remove(*found);
  const qint64 size = image.sizeInBytes();
  if (image.isNull() || size > m_maxBytes) return;
  m_entries.push_front(Entry{url, image});
  m_byUrl.insert(url, m_entries.begin());
  m_bytes += size;
  while (m_bytes > m_maxBytes) _remove(std::prev(m_entries.end()));
}

void TemplateImageCache::_remove(std::list<Entry>::iterator entry) {
  m_bytes -= entry->image.sizeInBytes();
  m_byUrl.remove(entry->url);
  m_entries.erase(entry);
}
