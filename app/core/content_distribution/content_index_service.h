#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QMap>
#include <QString>

#include <QCoroTask>

// The index of installed packages, "content_dist_index" in the settings box: content key -> package.
// Holds nothing itself: every call reads the box afresh, and every change is read, changed and written
// with no wait between, so two installs at once never lose each other's entries.
class ContentIndexService {
 public:
  // An unreadable index is logged and reads empty.
  QMap<QString, IndexedPackage> loadAll() const;
  // Files the package under its content key; a failed write is logged and swallowed.
  QCoro::Task<> put(IndexedPackage package);
  QCoro::Task<> _save(QMap<QString, IndexedPackage> index);
  int count() const;
  qint64 totalContentBytes() const;

 private:
  void _write(const QMap<QString, IndexedPackage>& index);
};

extern const kit::Provider<ContentIndexService> contentIndexServiceProvider;
