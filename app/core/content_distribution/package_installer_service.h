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
class InstallJournal;
class StorageManagerService;

// Carries out the plans of a drive: copies each new or updated package into the library and writes exactly
// one deployment log entry per plan. The live file is never touched before the new copy is proved: the
// package is copied beside its target, hashed as it grows and checked by that digest against the
// verified one, the install is recorded in the journal, then the copy is renamed over the target, the
// index written and the journal entry closed. An update keeps the replaced file as a backup, and only a
// file whose digest is the one the index names. No install error escapes: each ends as a result.
class PackageInstallerService {
 public:
  // Free room an install must leave on the library's drive.
  static constexpr qint64 kReserveBytes = 209'715'200;

  PackageInstallerService(ContentLibraryService& library, BackupEngineService& backups, ContentIndexService& index,
                          DeploymentLogService& log, StorageManagerService* storage, FileCopier& copier,
                          InstallJournal& journal)
      : m_library(library),
        m_backups(backups),
        m_index(index),
        m_log(log),
        m_storage(storage),
        m_copier(copier),
        m_journal(journal) {}

  // One result per plan, in order, the plans installed strictly one after the other, each after any install
  // left in progress was settled. The device label is what the log shows of the drive ("CONTENT (E:\)");
  // the school id may be empty.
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
  ContentLibraryService& m_library;
  BackupEngineService& m_backups;
  ContentIndexService& m_index;
  DeploymentLogService& m_log;
  StorageManagerService* m_storage;
  FileCopier& m_copier;
  InstallJournal& m_journal;
};

// One installer per library root, with the backup engine of the same root.
extern const kit::Family<PackageInstallerService, QString> packageInstallerServiceProvider;
