#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

// Finds the ".chapterpkg" files on a drive: depth first in listing order, down to eight folders below
// each root, following no links. Holds nothing; the walk runs on a worker.
class PackageScannerService {
 public:
  static constexpr int kMaxDepth = 8;

  // Every package below the roots, root by root in walk order. A failure other than an unlistable folder
  // ends the scan and reaches the caller (std::runtime_error).
  QCoro::Task<QList<FoundPackage>> scanAll(QStringList roots);
  // Yields the packages of `folder` (at `depth` below its root) and of its folders, in walk order.
  void _scanDir(const QString& folder, int depth, const std::function<void(const FoundPackage&)>& yield) const;
};

extern const kit::Provider<PackageScannerService> packageScannerServiceProvider;
