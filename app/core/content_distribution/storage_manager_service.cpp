/*
 * Finds how many bytes are free on the drive that holds a path. On Windows the drive letter is cut
 * from the path and put into a CIM query for PowerShell, and the number is picked out of the JSON
 * it prints; elsewhere QStorageInfo answers directly. A step that yields no number ends in a
 * default StorageStatus instead of an error.
 */
#include "core/content_distribution/storage_manager_service.h"

#include "core/content_distribution/usb_detector_service.h"
#include "core/logging/app_logger.h"
#include "core/platform/process_runner_provider.h"

#include <QRegularExpression>
#include <QStorageInfo>

namespace {

const QString kStorageTag = QStringLiteral("StorageManagerService");
constexpr std::chrono::seconds kSizeQueryLimit{15};

}  // namespace

const kit::Provider<StorageManagerService> storageManagerServiceProvider{
    QStringLiteral("storageManagerServiceProvider"),
    [](kit::Ref& ref) { return std::make_shared<StorageManagerService>(ref.read(processRunnerProvider)); }};

std::optional<QString> StorageManagerService::_driveLetterOf(const QString& path) {
  const QString trimmed = path.trimmed();
  // " e:\media" gives "E:", while a network path such as "\\server\share" has no colon in second
  // place and gives nothing.
  if (trimmed.size() < 2 || trimmed[1] != u':' || !trimmed[0].isLetter()) return std::nullopt;
  return trimmed.left(1).toUpper() + u':';
}

QString StorageManagerService::sizeQueryCommand(const QString& driveLetter) {
  // The text enters the WMI filter unescaped, so callers must pass just a letter and a colon, as
  // _driveLetterOf returns.
  return QStringLiteral("Get-CimInstance Win32_LogicalDisk -Filter \"DeviceID='") + driveLetter +
         QStringLiteral("'\" | Select-Object Size,FreeSpace | ConvertTo-Json");
}

QCoro::Task<StorageStatus> StorageManagerService::statusFor(QString path) {
#ifdef Q_OS_WIN
  StorageStatus status = co_await _statusWindows(path);
  co_return status;
#else
  const QStorageInfo info(path);
  if (!info.isValid() || !info.isReady() || info.bytesFree() < 0) co_return StorageStatus{};
  co_return StorageStatus{info.bytesFree()};
#endif
}

QCoro::Task<StorageStatus> StorageManagerService::_statusWindows(QString path) {
  const std::optional<QString> letter = _driveLetterOf(path);
  if (!letter) co_return StorageStatus{};
  try {
    const kit::ProcessOutput out =
        co_await m_runner.run(QStringLiteral("powershell"), powerShellArguments(sizeQueryCommand(*letter)), kSizeQueryLimit);
    const QString text = out.standardOutput.trimmed();
    if (out.exitCode != 0 || text.isEmpty()) co_return StorageStatus{};
    // Matches digits alone, so "FreeSpace": null finds nothing and the free space stays unknown.
    static const QRegularExpression freeSpace(QStringLiteral("\"FreeSpace\"\\s*:\\s*(\\d+)"));
    const QRegularExpressionMatch match = freeSpace.match(text);
    if (!match.hasMatch()) co_return StorageStatus{};
    bool ok = false;
    const qint64 bytes = match.captured(1).toLongLong(&ok);
    // A digit run too long for qint64 fails here instead of passing on a wrong size.
    if (!ok) co_return StorageStatus{};
    co_return StorageStatus{bytes};
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Disk space query failed for ") + path, kStorageTag, QString::fromUtf8(e.what()));
    co_return StorageStatus{};
  }
}
