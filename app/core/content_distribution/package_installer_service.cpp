/*
 * Turns planned installs into files in the library, index entries and deployment log lines. Plans
 * run in sequence; those that reject or skip a package only write a log line, the others go
 * through _copyAndIndex. There the steps are ordered so that a failure at any point can be undone
 * or finished later: space check, backup, journal entry, hashed copy, rename, index write, log
 * line, journal close. The rename is the turning point: before it a failure deletes the copy and
 * closes the entry, after it the entry stays open until the index agrees with the file.
 */
#include "core/content_distribution/package_installer_service.h"

#include "core/content_distribution/backup_engine_service.h"
#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/storage_manager_service.h"
#include "core/logging/app_logger.h"
#include "kit/date_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <stdexcept>

namespace {

const QString kInstallerTag = QStringLiteral("PackageInstallerService");

QString installerPlainPath(const QString& path) {
  return QDir::fromNativeSeparators(path);
}

}  // namespace

const kit::Family<PackageInstallerService, QString> packageInstallerServiceProvider{
    QStringLiteral("packageInstallerServiceProvider"), [](kit::Ref& ref, const QString& root) {
      // The backup engine is looked up by the same root as the installer. Storage is passed as a
      // pointer because the installer accepts null for it and then skips the space check.
      return std::make_shared<PackageInstallerService>(
          ref.read(contentLibraryServiceProvider), ref.read(backupEngineServiceProvider, root),
          ref.read(contentIndexServiceProvider), ref.read(deploymentLogServiceProvider),
          &ref.read(storageManagerServiceProvider), ref.read(fileCopierProvider), ref.read(installJournalProvider));
    }};

QString PackageInstallerService::fileNameOf(const QString& packagePath) {
  // Both separators are searched, whatever the platform, because a path may carry either. For
  // "E:\packs\ch1.chapterpkg" the last one is at index 8 and the name starts at 9; with none, cut
  // is -1 and mid(0) returns the whole text.
  const qsizetype cut = std::max(packagePath.lastIndexOf(u'/'), packagePath.lastIndexOf(u'\\'));
  return packagePath.mid(cut + 1);
}

QCoro::Task<QList<InstallResult>> PackageInstallerService::installAll(QList<PlannedInstall> plans, QString deviceLabel,
                                                                      QString libraryRoot, QString schoolId) {
  QList<InstallResult> results;
  results.reserve(plans.size());
  for (const PlannedInstall& plan : plans) {
    // Settled before every plan and not once per run, so that an index write that failed for one
    // plan is made good before the next plan reads the index.
    co_await m_journal.settle();
    const InstallResult result = co_await install(plan, deviceLabel, libraryRoot, schoolId);
    results << result;
  }
  co_return results;
}

// Sorts out the plans that change no file and logs them here; _copyAndIndex writes the log line
// for the rest, so adding one after its call would log the plan twice.
QCoro::Task<InstallResult> PackageInstallerService::install(PlannedInstall plan, QString deviceLabel,
                                                            QString libraryRoot, QString schoolId) {
  switch (plan.action) {
    case PlannedAction::rejectCorrupted:
      co_await _record(plan, InstallOutcome::corrupted, schoolId, deviceLabel, plan.verification.error);
      co_return InstallResult{InstallOutcome::corrupted};
    case PlannedAction::skipSame:
    case PlannedAction::ignoreOlder:
      co_await _record(plan, InstallOutcome::skipped, schoolId, deviceLabel);
      co_return InstallResult{InstallOutcome::skipped};
    case PlannedAction::installNew:
    case PlannedAction::update:
      break;
  }
  const InstallResult result = co_await _copyAndIndex(plan, libraryRoot, schoolId, deviceLabel);
  co_return result;
}

QCoro::Task<InstallResult> PackageInstallerService::_copyAndIndex(PlannedInstall plan, QString libraryRoot,
                                                                  QString schoolId, QString deviceLabel) {
  const PackageVerification& v = plan.verification;
  const QString key = v.contentKey();
  const bool isUpdate = plan.action == PlannedAction::update;
  // co_await is not allowed inside a catch handler, so the handler only stores the message here
  // and the log line is written after it.
  std::optional<QString> error;
  QString temporary;
  // These two flags tell the code after the handler how far the install came: journalled says that
  // a copy and an entry may need clearing, inPlace that the target has already been replaced and
  // the entry must be kept.
  bool journalled = false;
  bool inPlace = false;
  try {
    const QString source = v.packagePath;
    const QString target = m_library.installPathFor(libraryRoot, v.className.value_or(QString()),
                                                                 v.subject.value_or(QString()),
                                                                 v.chapter.value_or(QString()), fileNameOf(source));
    const QFileInfo sourceInfo(installerPlainPath(source));
    if (!sourceInfo.isFile()) {
      throw std::runtime_error(("cannot read the size of " + source + ": the file is missing").toStdString());
    }
    // Serves both the space check and the size stored in the index entry.
    const qint64 size = sourceInfo.size();

    if (m_storage) {
      const StorageStatus status = co_await m_storage->statusFor(libraryRoot);
      // An unknown amount of free space does not block the install. The reserve is 209,715,200
      // bytes (200 MiB), so with 300,000,000 free a package of 100,000,000 is refused, as
      // 200,000,000 would remain; with 310,000,000 free it goes ahead.
      if (status.freeBytes && *status.freeBytes - size < kReserveBytes) {
        const QString message = QStringLiteral("Not enough disk space for ") + key + QStringLiteral(" (") +
                                QString::number(size) + QStringLiteral(" bytes needed).");
        co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel, message);
        co_return InstallResult{InstallOutcome::failed};
      }
    }

    const QMap<QString, IndexedPackage> before = m_index.loadAll();
    // Goes into the journal entry, so that settling can put the old index entry back if the new
    // copy never arrived.
    const std::optional<IndexedPackage> previous =
        before.contains(key) ? std::optional<IndexedPackage>(before.value(key)) : std::nullopt;
    const bool replacing = QFileInfo(installerPlainPath(target)).isFile();
    if (isUpdate && replacing) {
      // Only bytes the index vouches for are kept as the installed version: anything else at the target
      // would be filed under a version it is not.
      const QString there = co_await sha256OfFile(target);
      if (!previous || previous->sha256 != there) {
        const QString message = QStringLiteral("The file at ") + target +
                                QStringLiteral(" is not the version the index names for ") + key +
                                QStringLiteral("; nothing was changed.");
        AppLogger::error(message, kInstallerTag);
        co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel, message);
        co_return InstallResult{InstallOutcome::failed};
      }
      // Taken while the target still holds the old bytes and before the journal is opened: if the
      // backup throws, there is no copy and no entry to clear away.
      co_await m_backups.backupExisting(target, key, previous->version, there);
    }

    const QFileInfo targetInfo(installerPlainPath(target));
    const QString folder = targetInfo.absolutePath();
    // mkpath also succeeds when the folder is already there; the second test confirms that what
    // stands at the path is a folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
      throw std::runtime_error(("cannot create the folder " + QDir::toNativeSeparators(folder)).toStdString());
    }
    // A name of this install's own: the same chapter may be installing from another drive at this moment.
    temporary = folder + QStringLiteral("/.") + targetInfo.fileName() + u'.' +
                QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".installing");
    // Built before the copy from the verified digest, and the same value serves the journal entry
    // and the index, so settling writes exactly what a completed install would have written.
    const IndexedPackage incoming{key, v.className.value_or(QString()), v.subject.value_or(QString()),
                                  v.chapter.value_or(QString()), v.packageVersion.value_or(QString()), v.sha256,
                                  target, size, kit::LocalDateTime::now().toIso8601()};
    // Must come before the first byte is copied: from here on a crash leaves an entry that names
    // both the copy and the target. If open throws, journalled is still false and the cleanup is
    // skipped.
    m_journal.open({target, temporary, incoming, previous, schoolId, deviceLabel});
    journalled = true;
    // One read of the drive's file: the copy is hashed as it grows, and its digest must be the one the
    // verification gave, so a package changed or misread since then is never installed.
    const QString digest = co_await m_copier.copyHashed(source, temporary);

    if (digest != v.sha256) {
      AppLogger::error(QStringLiteral("Copy checksum mismatch for ") + key + QStringLiteral(" — attempting recovery"),
                       kInstallerTag);
      // The copy is deleted before the entry is closed. In the other order a crash between the two
      // would leave a file that no entry names.
      QFile::remove(temporary);
      m_journal.close(key);
      // The installed file was never touched: an update leaves the previous version working.
      if (isUpdate && replacing) {
        co_await _record(plan, InstallOutcome::rolledBack, schoolId, deviceLabel,
                         QStringLiteral("Copy corrupted mid-transfer; restored previous working version."));
        co_return InstallResult{InstallOutcome::rolledBack};
      }
      co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel,
                       QStringLiteral("Copy corrupted mid-transfer; install aborted."));
      co_return InstallResult{InstallOutcome::failed};
    }

    std::error_code renamed;
    // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses to.
    // UTF-16 paths keep names outside ASCII intact, and the error_code form lets the message below
    // name the target.
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(installerPlainPath(target).toStdU16String()), renamed);
    if (renamed) {
      throw std::runtime_error("cannot move the copy over " + QDir::toNativeSeparators(target).toStdString() + ": " +
                               renamed.message());
    }
    // From here the target holds the new bytes, so the cleanup after the handler must neither run
    // nor close the entry.
    inPlace = true;
    bool indexed = true;
    try {
      // Loaded again and not taken from before, because other installs may have saved the index
      // while this one was copying; writing the older map back would drop their entries.
      QMap<QString, IndexedPackage> index = m_index.loadAll();
      index.insert(key, incoming);
      co_await m_index._save(index);
      AppLogger::info(QStringLiteral("Indexed ") + key + QStringLiteral(" v") + incoming.version, kInstallerTag);
    } catch (const std::exception& e) {
      // The copy is in place; the open journal entry sets the index when it is settled.
      indexed = false;
      AppLogger::error(QStringLiteral("Index write failed for ") + key, kInstallerTag, QString::fromUtf8(e.what()));
    }
    const InstallOutcome outcome = isUpdate ? InstallOutcome::updated : InstallOutcome::installed;
    co_await _record(plan, outcome, schoolId, deviceLabel);
    // Closed only when the index write went through. Otherwise the open entry is the one record
    // that the target holds the new version, and the next settling needs it to correct the index.
    if (indexed) m_journal.close(key);
    AppLogger::info(installOutcomeName(outcome) + QStringLiteral(": ") + key + QStringLiteral(" → ") + target,
                    kInstallerTag);
    co_return InstallResult{outcome};
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // Before the rename the target is as it was: the copy goes and the entry closes.
  if (journalled && !inPlace) {
    QFile::remove(temporary);
    m_journal.close(key);
  }
  // Reached only through the handler, since each path through the try block that does not throw
  // returns, so error holds a message here.
  AppLogger::error(QStringLiteral("Install crashed for ") + key, kInstallerTag, *error);
  co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel, error);
  co_return InstallResult{InstallOutcome::failed};
}

// Builds the log line for every outcome from the plan's verification, with an empty version when
// the package gave none. The arguments are taken by value so that they outlive the suspension in
// append.
QCoro::Task<> PackageInstallerService::_record(PlannedInstall plan, InstallOutcome outcome, QString schoolId,
                                               QString deviceLabel, std::optional<QString> error) {
  DeploymentLogEntry entry{kit::LocalDateTime::now().toIso8601(), plan.verification.contentKey(),
                           plan.verification.packageVersion.value_or(QString()), schoolId, deviceLabel,
                           installOutcomeName(outcome), std::move(error)};
  co_await m_log.append(std::move(entry));
}
