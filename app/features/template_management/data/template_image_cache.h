#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

// Decoded template images by address, so that a background or logo shared by a run of documents is
// fetched and decoded once. Bounded by the decoded size: the images used longest ago go first, and an
// image larger than the whole bound is not kept. Used on one thread.
class TemplateImageCache {
 public:
  static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;

  explicit TemplateImageCache(qint64 maxBytes = kMaxBytes) : m_maxBytes(maxBytes) {}

  // The image, which then counts as the most recently used.
  std::optional<QImage> find(const QString& url);
  // Keeps the image (replacing one kept under the address) and drops the oldest past the bound.
  void insert(const QString& url, const QImage& image);
  qint64 bytes() const { return m_bytes; }

 private:
  struct Entry {
    QString url;
    QImage image;
  };

  qint64 m_maxBytes;
  qint64 m_bytes = 0;
  std::list<Entry> m_entries;  // most recently used first
  QHash<QString, std::list<Entry>::iterator> m_byUrl;

  void _remove(std::list<Entry>::iterator entry);
};
