#pragma once

#include "kit/provider.h"

#include <QString>
#include <QStringView>

#include <QCoroTask>

#include <optional>

class FileCopier;

// Keeps the file an update replaces, below root / "_backups" / content key / version, one per content key
// and version (a later backup of the same version replaces it), so that a damaged copy can be rolled back.
// Backups are never deleted.
class BackupEngineService {
 public:
  BackupEngineService(QString libraryRoot, FileCopier& copier) : m_root(std::move(libraryRoot)), m_copier(copier) {}

  // The segment rule of the library's folder names.
  static QString sanitize(QStringView part);

  // The backup's path; none when there was nothing to back up or the backup failed (logged).
  QCoro::Task<std::optional<QString>> backupExisting(QString installedPath, QString contentKey, QString version);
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
