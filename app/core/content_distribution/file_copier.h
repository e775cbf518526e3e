#pragma once

#include "kit/provider.h"

#include <QString>

#include <QCoroTask>

// Copies one file over another on a worker, replacing what is there. The copy is written beside the
// target and renamed into place only when whole, so a copy that breaks off leaves the target as it was.
// Tests replace it to damage a copy on purpose.
class FileCopier {
 public:
  virtual ~FileCopier() = default;
  // Throws std::runtime_error with the reason; the target's folder must exist.
  virtual QCoro::Task<> copy(QString source, QString target);
  // As `copy`, reading the source once, and giving the SHA-256 of the copy (64 lower-case hexadecimal
  // digits): the copy is read back and hashed as it grows, beside the copying instead of after it. A
  // source that changed since it was checked shows in the digest.
  virtual QCoro::Task<QString> copyHashed(QString source, QString target);
};

extern const kit::Provider<FileCopier> fileCopierProvider;
