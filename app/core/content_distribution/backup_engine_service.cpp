/*
 * Copies installed files into a backup tree below the library root and copies them back on
 * request. backupExisting() derives the target from the content key, the version and, on a clash,
 * the digest, and hashes a file already there before deciding what to do. restore() is the same
 * copy in the other direction. Both catch the exceptions of their steps and log them, so callers
 * must look at the result to learn of a failure.
 */
#include "core/content_distribution/backup_engine_service.h"

#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/logging/app_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <stdexcept>

namespace {

const QString kBackupTag = QStringLiteral("BackupEngine");

// Trailing slashes are cut first so that the join puts in a single one: "D:/lib/" and "_backups"
// give "D:/lib/_backups", with backslashes on Windows.
QString joinBackupPath(const QString& folder, const QString& name) {
  QString base = QDir::fromNativeSeparators(folder);
  while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
  return QDir::toNativeSeparators(base + u'/' + name);
}

// Takes the path of a file and makes its parent folder. It throws on failure, which the callers'
// catch blocks turn into a log entry.
void makeBackupFolderOf(const QString& path) {
  const QString folder = QFileInfo(QDir::fromNativeSeparators(path)).absolutePath();
  if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
    throw std::runtime_error(("cannot create the folder " + QDir::toNativeSeparators(folder)).toStdString());
  }
}

}  // namespace

const kit::Family<BackupEngineService, QString> backupEngineServiceProvider{
    QStringLiteral("backupEngineServiceProvider"), [](kit::Ref& ref, const QString& root) {
      return std::make_shared<BackupEngineService>(root, ref.read(fileCopierProvider));
    }};

QString BackupEngineService::sanitize(QStringView part) {
  return sanitizeSegment(part);
}

// The key is sanitized so that it stays one folder: "maths/7" becomes "maths_7" and not two
// levels.
QString BackupEngineService::_contentDir(const QString& contentKey) const {
  return joinBackupPath(joinBackupPath(m_root, QStringLiteral("_backups")), sanitize(contentKey));
}

// Tries two folder names in order and stops at the first that is free or already keeps these
// bytes. For version "1.2" and a digest starting "abcdef0123456789" they are "1.2" and
// "1.2_abcdef012345".
QCoro::Task<std::optional<QString>> BackupEngineService::backupExisting(QString installedPath, QString contentKey,
                                                                       QString version, QString digest) {
  if (!QFileInfo(QDir::fromNativeSeparators(installedPath)).isFile()) {
    AppLogger::debug(QStringLiteral("No existing file to back up at ") + installedPath, kBackupTag);
    co_return std::nullopt;
  }
  try {
    const QString fileName = QFileInfo(QDir::fromNativeSeparators(installedPath)).fileName();
    const QString folder = sanitize(version);
    const QStringList names{folder, folder + u'_' + digest.left(12)};
    for (const QString& name : names) {
      const QString backupPath = joinBackupPath(joinBackupPath(_contentDir(contentKey), name), fileName);
      if (QFileInfo(QDir::fromNativeSeparators(backupPath)).isFile()) {
        // A file under the right name may still hold other bytes, so its content is hashed. An
        // equal digest ends the search with the existing path and no copy.
        const QString kept = co_await sha256OfFile(backupPath);
        if (kept == digest) {
          AppLogger::info(QStringLiteral("Backup of ") + contentKey + QStringLiteral(" v") + version +
                              QStringLiteral(" already kept at ") + backupPath,
                          kBackupTag);
          co_return backupPath;
        }
        // Moves on to the name with the digest, since overwriting here would destroy the earlier
        // backup.
        continue;
      }
      // The name is free: the version and key folders may not exist yet, so they are made before
      // the copy.
      makeBackupFolderOf(backupPath);
      co_await m_copier.copy(installedPath, backupPath);
      AppLogger::info(QStringLiteral("Backed up ") + contentKey + QStringLiteral(" v") + version +
                          QStringLiteral(" → ") + backupPath,
                      kBackupTag);
      co_return backupPath;
    }
    // Reached only when both names hold files of other digests. Thrown so that the catch below
    // logs it like a failed hash or copy.
    throw std::runtime_error("other bytes are kept under both backup names");
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Backup failed for ") + contentKey + QStringLiteral(" v") + version +
                         QStringLiteral(" (") + installedPath + u')',
                     kBackupTag, QString::fromUtf8(e.what()));
  }
  co_return std::nullopt;
}

// The backup is only read and stays in place, so it can be restored again. The check comes before
// the target's folder is made, so a missing backup leaves nothing behind.
QCoro::Task<bool> BackupEngineService::restore(QString backupPath, QString targetPath) {
  if (!QFileInfo(QDir::fromNativeSeparators(backupPath)).isFile()) {
    AppLogger::error(QStringLiteral("Restore failed: backup missing at ") + backupPath, kBackupTag);
    co_return false;
  }
  try {
    makeBackupFolderOf(targetPath);
    co_await m_copier.copy(backupPath, targetPath);
    AppLogger::info(QStringLiteral("Restored ") + backupPath + QStringLiteral(" → ") + targetPath, kBackupTag);
    co_return true;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Restore failed: ") + backupPath + QStringLiteral(" → ") + targetPath, kBackupTag,
                     QString::fromUtf8(e.what()));
  }
  co_return false;
}
