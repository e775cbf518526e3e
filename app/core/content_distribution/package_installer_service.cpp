#include "core/content_distribution/package_installer_service.h"

#include "core/content_distribution/backup_engine_service.h"
#include "core/content_distribution/checksum_engine.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/content_library_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/storage_manager_service.h"
#include "core/logging/app_logger.h"
#include "kit/date_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString kInstallerTag = QStringLiteral("PackageInstallerService");

QString installerPlainPath(const QString& path) {
  return QDir::fromNativeSeparators(path);
}

}  // namespace

const kit::Family<PackageInstallerService, QString> packageInstallerServiceProvider{
    QStringLiteral("packageInstallerServiceProvider"), [](kit::Ref& ref, const QString& root) {
      return std::make_shared<PackageInstallerService>(
          ref.read(contentLibraryServiceProvider), ref.read(backupEngineServiceProvider, root),
          ref.read(contentIndexServiceProvider), ref.read(deploymentLogServiceProvider),
          &ref.read(storageManagerServiceProvider), ref.read(fileCopierProvider));
    }};

QString PackageInstallerService::fileNameOf(const QString& packagePath) {
  const qsizetype cut = std::max(packagePath.lastIndexOf(u'/'), packagePath.lastIndexOf(u'\\'));
  return packagePath.mid(cut + 1);
}

QCoro::Task<QList<InstallResult>> PackageInstallerService::installAll(QList<PlannedInstall> plans, QString deviceLabel,
                                                                      QString libraryRoot, QString schoolId) {
  QList<InstallResult> results;
  results.reserve(plans.size());
  for (const PlannedInstall& plan : plans) {
    const InstallResult result = co_await install(plan, deviceLabel, libraryRoot, schoolId);
    results << result;
  }
  co_return results;
}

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
  std::optional<QString> error;
  try {
    const QString source = v.packagePath;
    const QString target = m_library.installPathFor(libraryRoot, v.className.value_or(QString()),
                                                                 v.subject.value_or(QString()),
                                                                 v.chapter.value_or(QString()), fileNameOf(source));
    const QFileInfo sourceInfo(installerPlainPath(source));
    if (!sourceInfo.isFile()) {
      throw std::runtime_error(("cannot read the size of " + source + ": the file is missing").toStdString());
    }
    const qint64 size = sourceInfo.size();

    if (m_storage) {
      const StorageStatus status = co_await m_storage->statusFor(libraryRoot);
      if (status.freeBytes && *status.freeBytes - size < kReserveBytes) {
        const QString message = QStringLiteral("Not enough disk space for ") + key + QStringLiteral(" (") +
                                QString::number(size) + QStringLiteral(" bytes needed).");
        co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel, message);
        co_return InstallResult{InstallOutcome::failed};
      }
    }

    std::optional<QString> backup;
    if (isUpdate) backup = co_await m_backups.backupExisting(target, key, plan.installedVersion.value_or(QStringLiteral("unknown")));

    const QString folder = QFileInfo(installerPlainPath(target)).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
      throw std::runtime_error(("cannot create the folder " + QDir::toNativeSeparators(folder)).toStdString());
    }
    co_await m_copier.copy(source, target);
    const QString digest = co_await sha256OfFile(target);

    if (digest == v.sha256) {
      IndexedPackage installed{key, v.className.value_or(QString()), v.subject.value_or(QString()),
                               v.chapter.value_or(QString()), v.packageVersion.value_or(QString()), digest,
                               target, size, kit::LocalDateTime::now().toIso8601()};
      co_await m_index.put(std::move(installed));
      const InstallOutcome outcome = isUpdate ? InstallOutcome::updated : InstallOutcome::installed;
      co_await _record(plan, outcome, schoolId, deviceLabel);
      AppLogger::info(installOutcomeName(outcome) + QStringLiteral(": ") + key + QStringLiteral(" → ") + target,
                      kInstallerTag);
      co_return InstallResult{outcome};
    }

    AppLogger::error(QStringLiteral("Copy checksum mismatch for ") + key + QStringLiteral(" — attempting recovery"),
                     kInstallerTag);
    if (isUpdate && backup) {
      const bool restored = co_await m_backups.restore(*backup, target);
      if (restored) {
        co_await _record(plan, InstallOutcome::rolledBack, schoolId, deviceLabel,
                         QStringLiteral("Copy corrupted mid-transfer; restored previous working version."));
        co_return InstallResult{InstallOutcome::rolledBack};
      }
      // Neither the new bytes nor the old ones are whole now: nothing may stay that the index could name.
      co_await _discard(key, target);
      co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel,
                       QStringLiteral("Copy corrupted mid-transfer; restore failed; install aborted."));
      co_return InstallResult{InstallOutcome::failed};
    }
    QFile::remove(installerPlainPath(target));
    co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel,
                     QStringLiteral("Copy corrupted mid-transfer; install aborted."));
    co_return InstallResult{InstallOutcome::failed};
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  AppLogger::error(QStringLiteral("Install crashed for ") + key, kInstallerTag, *error);
  co_await _record(plan, InstallOutcome::failed, schoolId, deviceLabel, error);
  co_return InstallResult{InstallOutcome::failed};
}

QCoro::Task<> PackageInstallerService::_discard(QString contentKey, QString target) {
  QFile::remove(installerPlainPath(target));
  QMap<QString, IndexedPackage> index = m_index.loadAll();
  const auto entry = index.constFind(contentKey);
  if (entry == index.cend() || installerPlainPath(entry->installedPath) != installerPlainPath(target)) co_return;
  index.remove(contentKey);
  try {
    co_await m_index._save(index);
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Index write failed for ") + contentKey, kInstallerTag, QString::fromUtf8(e.what()));
  }
}

QCoro::Task<> PackageInstallerService::_record(PlannedInstall plan, InstallOutcome outcome, QString schoolId,
                                               QString deviceLabel, std::optional<QString> error) {
  DeploymentLogEntry entry{kit::LocalDateTime::now().toIso8601(), plan.verification.contentKey(),
                           plan.verification.packageVersion.value_or(QString()), schoolId, deviceLabel,
                           installOutcomeName(outcome), std::move(error)};
  co_await m_log.append(std::move(entry));
}
