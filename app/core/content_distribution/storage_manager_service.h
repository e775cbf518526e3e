#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/process_runner.h"
#include "kit/provider.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// The free space of the drive that holds a path, for the installer's space check; no answer leaves it open.
class StorageManagerService {
 public:
  explicit StorageManagerService(kit::ProcessRunner& runner) : m_runner(runner) {}
  virtual ~StorageManagerService() = default;

  // Tests replace it to give the installer a drive of any size.
  virtual QCoro::Task<StorageStatus> statusFor(QString path);
  QCoro::Task<StorageStatus> _statusWindows(QString path);
  // "E:" for a trimmed path that begins with a letter and a colon.
  static std::optional<QString> _driveLetterOf(const QString& path);
  static QString sizeQueryCommand(const QString& driveLetter);

 private:
  kit::ProcessRunner& m_runner;
};

extern const kit::Provider<StorageManagerService> storageManagerServiceProvider;
