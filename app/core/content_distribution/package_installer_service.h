#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

class BackupEngineService;
class ContentIndexService;
class ContentLibraryService;
class DeploymentLogService;
class FileCopier;
class StorageManagerService;

// Carries out the plans of a drive: copies each new or updated package into the library, proves the copy by
// its digest before the index names it, keeps the replaced file and rolls it back when the copy is damaged,
// and writes exactly one deployment log entry per plan. No install error escapes: each ends as a result.
class PackageInstallerService {
 public:
  // Free room an install must leave on the library's drive.
  static constexpr qint64 kReserveBytes = 209'715'200;

  PackageInstallerService(ContentLibraryService& library, BackupEngineService& backups, ContentIndexService& index,
                          DeploymentLogService& log, StorageManagerService* storage, FileCopier& copier)
      : m_library(library), m_backups(backups), m_index(index), m_log(log), m_storage(storage), m_copier(copier) {}

  // One result per plan, in order, the plans installed strictly one after the other. The device label is
  // what the log shows of the drive ("CONTENT (E:\)"); the school id may be empty.
  QCoro::Task<QList<InstallResult>> installAll(QList<PlannedInstall> plans, QString deviceLabel, QString libraryRoot,
                                               QString schoolId);
  QCoro::Task<InstallResult> install(PlannedInstall plan, QString deviceLabel, QString libraryRoot, QString schoolId);
  QCoro::Task<InstallResult> _copyAndIndex(PlannedInstall plan, QString libraryRoot, QString schoolId,
                                           QString deviceLabel);
  QCoro::Task<> _record(PlannedInstall plan, InstallOutcome outcome, QString schoolId, QString deviceLabel,
                        std::optional<QString> error = std::nullopt);

  // The file name of a package path: what follows the last "/" or "\".
  static QString fileNameOf(const QString& packagePath);

 private:
  // Deletes a damaged target (a failed delete is ignored) and drops an index entry that names it.
  QCoro::Task<> _discard(QString contentKey, QString target);

  ContentLibraryService& m_library;
  BackupEngineService& m_backups;
  ContentIndexService& m_index;
  DeploymentLogService& m_log;
  StorageManagerService* m_storage;
  FileCopier& m_copier;
};

// One installer per library root, with the backup engine of the same root.
extern const kit::Family<PackageInstallerService, QString> packageInstallerServiceProvider;
