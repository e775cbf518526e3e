#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// Compares package versions and decides what to do with one verified package against what is installed.
class VersionManager {
 public:
  // -1, 0 or 1 for `a` (the package's version) against `b` (the installed one): dot-separated segments
  // compared as whole numbers where both are, else as texts; a missing segment counts as "0", and an empty
  // version is older than any other.
  static int compareVersions(const QString& a, const QString& b);
  PlannedAction decideAction(const std::optional<IndexedPackage>& installed,
                             const PackageVerification& verification) const;
};

extern const kit::Provider<VersionManager> versionManagerProvider;
