#pragma once

#include "kit/provider.h"

#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <optional>

class FileCopier;

// Keeps the file an update replaces, below root / "_backups" / content key / version, so that the old
// version stays in the library. A backup is never replaced by other bytes: when the version's folder
// already keeps a file of another digest (a package rebuilt without a new version), the new backup goes to
// a folder beside it named by the version and the first twelve digits of its digest. Backups are never
// deleted.
class BackupEngineService {
 public:
  BackupEngineService(QString libraryRoot, FileCopier& copier) : m_root(std::move(libraryRoot)), m_copier(copier) {}

  // The segment rule of the library's folder names.
  static QString sanitize(QStringView part);

  // The backup's path; none when there was nothing to back up or the backup failed (logged). `digest` is
  // the installed file's, proved by the caller; a backup of those bytes already kept is not copied again.
  QCoro::Task<std::optional<QString>> backupExisting(QString installedPath, QString contentKey, QString version,
                                                     QString digest);
  // Copies the backup over the target; false (logged) when the backup is missing or the copy fails.
  QCoro::Task<bool> restore(QString backupPath, QString targetPath);
  QString _contentDir(const QString& contentKey) const;
  const QString& libraryRoot() const { return m_root; }

 private:
  QString m_root;
  FileCopier& m_copier;
};

// One backup engine per library root.
extern const kit::Family<BackupEngineService, QString> backupEngineServiceProvider;
