#pragma once

#include "core/chapter_package/loader/package_structure.h"
#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// Proves that a package file from a drive is whole and well-formed before it is installed: its manifest
// and format, every entry its checksum list names, its version and its chapter. It admits only what the
// chapter player can unpack: the archive bounds of the loader (chapterPackageZipLimits), no repeated
// names or shared stored bytes, no links and no names leading outside, and the files the player reads
// before it plays, by the player's own checks (readPackageHeader, readPackageContent). Drives come from
// outside: the file is hashed as a stream, each listed entry is hashed as it inflates, the JSON members
// are read whole only up to 16 MiB. Nothing is extracted or written.
class PackageVerifierService {
 public:
  static constexpr qint64 kMaxJsonBytes = kPackageJsonMaxBytes;

  // One after the other, results in the same order.
  QCoro::Task<QList<PackageVerification>> verifyAll(QList<FoundPackage> packages);
  // Never throws: every problem is a verification with `ok` false and its error text.
  QCoro::Task<PackageVerification> verify(QString packagePath);
};

extern const kit::Provider<PackageVerifierService> packageVerifierServiceProvider;
