/*
 * Recognises drives by keys kept in a JSON object in the settings box. `isKnownDevice` tries the
 * weak key first and asks for the volume serial only when that misses; `rememberDevice` files one
 * entry under both keys. The serial comes through the injected `m_serialQuery`, which the provider
 * binds to `queryVolumeSerial`, and that runs an external command suited to the platform. An empty
 * serial means "not available" throughout, and then only the weak key counts.
 */
#include "core/content_distribution/device_manager_service.h"

#include "core/content_distribution/storage_manager_service.h"
#include "core/content_distribution/usb_detector_service.h"
#include "core/logging/app_logger.h"
#include "core/platform/process_runner_provider.h"
#include "kit/box_store.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QDir>

namespace {

const QString kDeviceTag = QStringLiteral("DeviceManagerService");
const QString kKnownKey = QStringLiteral("content_dist_known_devices");
constexpr std::chrono::seconds kSerialQueryLimit{15};

}  // namespace

const kit::Provider<DeviceManagerService> deviceManagerServiceProvider{
    QStringLiteral("deviceManagerServiceProvider"), [](kit::Ref& ref) {
      // The query keeps this bare pointer, so the runner has to outlive the service.
      kit::ProcessRunner* runner = &ref.read(processRunnerProvider);
      return std::make_shared<DeviceManagerService>(
          [runner](QString root) { return DeviceManagerService::queryVolumeSerial(*runner, std::move(root)); });
    }};

// Label "CONTENT" with 64000000000 bytes gives "weak:CONTENT|64000000000". Two drives with equal
// label and size share this key.
QString DeviceManagerService::weakFingerprint(const DetectedDrive& drive) {
  return QStringLiteral("weak:") + drive.label + u'|' + QString::number(drive.totalBytes);
}

// Trimming and upper case make "1a2b3c4d" followed by a newline and "1A2B3C4D" the same key,
// "vsn:1A2B3C4D". The prefix keeps serial keys apart from weak ones.
QString DeviceManagerService::serialFingerprint(const QString& serial) {
  return QStringLiteral("vsn:") + serial.trimmed().toUpper();
}

// `DeviceID` values in this WMI class look like "E:", so the letter has to arrive with its colon.
// Expanding the property prints the bare value without a table header.
QString DeviceManagerService::serialQueryCommand(const QString& driveLetter) {
  return QStringLiteral("Get-CimInstance Win32_LogicalDisk -Filter \"DeviceID='") + driveLetter +
         QStringLiteral("'\" | Select-Object -ExpandProperty VolumeSerialNumber");
}

QVariantMap DeviceManagerService::_loadKnown() const {
  const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(kKnownKey);
  if (!stored.isValid() || stored.isNull() || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())) {
    return {};
  }
  // A stored value that is not text becomes `nullopt` here, so it takes the same error branch as
  // text that does not parse.
  const std::optional<QVariant> json =
      stored.typeId() == QMetaType::QString ? kit::decodeJson(stored.toString()) : std::nullopt;
  if (!json || json->typeId() != QMetaType::QVariantMap) {
    AppLogger::error(QStringLiteral("Known-device registry unreadable — starting empty"), kDeviceTag,
                     QStringLiteral("not a JSON object"));
    return {};
  }
  return json->toMap();
}

QCoro::Task<bool> DeviceManagerService::isKnownDevice(DetectedDrive drive) {
  try {
    const QVariantMap known = _loadKnown();
    // An empty registry, like a weak match on the next line, settles the answer without starting a
    // process for the serial.
    if (known.isEmpty()) co_return false;
    if (known.contains(weakFingerprint(drive))) co_return true;
    const QString serial = co_await m_serialQuery(drive.rootPath);
    co_return !serial.isEmpty() && known.contains(serialFingerprint(serial));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("isKnownDevice failed — treating drive as unknown"), kDeviceTag,
                     QString::fromUtf8(e.what()));
    co_return false;
  }
}

QCoro::Task<> DeviceManagerService::rememberDevice(DetectedDrive drive) {
  try {
    // Built before the wait, so `lastSeenIso` is the time of the call, not the time the serial
    // query ended.
    kit::OrderedMap entry{{QStringLiteral("label"), drive.label},
                          {QStringLiteral("totalBytes"), drive.totalBytes},
                          {QStringLiteral("kind"), driveKindName(drive.kind)},
                          {QStringLiteral("lastRootPath"), drive.rootPath},
                          {QStringLiteral("lastSeenIso"), kit::LocalDateTime::now().toIso8601()}};
    const QString serial = co_await m_serialQuery(drive.rootPath);
    // Read, changed and written with no wait between, so two drives remembered at once both stay.
    QVariantMap known = _loadKnown();
    // `insert` replaces an entry already under the key, so remembering a drive again refreshes its
    // last root path and time.
    known.insert(weakFingerprint(drive), QVariant::fromValue(entry));
    // Tested after trimming because `serialFingerprint` trims too: a blank serial would otherwise
    // be filed as the bare key "vsn:", which says nothing about the drive.
    if (!serial.trimmed().isEmpty()) known.insert(serialFingerprint(serial), QVariant::fromValue(entry));
    kit::BoxStore::instance().box(QStringLiteral("settings")).put(kKnownKey, kit::encodeJson(known));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("rememberDevice persistence failed"), kDeviceTag, QString::fromUtf8(e.what()));
  }
}

// Only this choice depends on the platform; both query functions are compiled everywhere, so each
// must build on every system.
QCoro::Task<QString> DeviceManagerService::queryVolumeSerial(kit::ProcessRunner& runner, QString root) {
#ifdef Q_OS_WIN
  QString serial = co_await _queryVolumeSerialWindows(runner, root);
#else
  QString serial = co_await _queryVolumeSerialLinux(runner, root);
#endif
  co_return serial;
}

QCoro::Task<QString> DeviceManagerService::_queryVolumeSerialWindows(kit::ProcessRunner& runner, QString root) {
  // A root without a drive letter ends here with an empty serial, before any process starts.
  const std::optional<QString> letter = StorageManagerService::_driveLetterOf(root);
  if (!letter) co_return QString();
  try {
    const kit::ProcessOutput out = co_await runner.run(QStringLiteral("powershell"),
                                                       powerShellArguments(serialQueryCommand(*letter)), kSerialQueryLimit);
    // A non-zero exit code gives an empty serial without a log line; only an exception is logged.
    if (out.exitCode != 0) co_return QString();
    co_return out.standardOutput.trimmed();
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Volume serial query failed for ") + *letter, kDeviceTag, QString::fromUtf8(e.what()));
    co_return QString();
  }
}

QCoro::Task<QString> DeviceManagerService::_queryVolumeSerialLinux(kit::ProcessRunner& runner, QString root) {
  // No drive letters here: the serial is the UUID of the file system mounted at the root.
  const QString mountPoint = QDir::cleanPath(root);
  // Also stops an empty root, which `cleanPath` leaves empty.
  if (!QDir::isAbsolutePath(mountPoint)) co_return QString();
  try {
    // `-n` leaves out the header line and `-o UUID` limits the output to that column, so the
    // trimmed output is the identifier alone.
    const QStringList arguments{QStringLiteral("-n"), QStringLiteral("-o"), QStringLiteral("UUID"),
                                QStringLiteral("--mountpoint"), mountPoint};
    const kit::ProcessOutput out = co_await runner.run(QStringLiteral("findmnt"), arguments, kSerialQueryLimit);
    if (out.exitCode != 0) co_return QString();
    co_return out.standardOutput.trimmed();
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Volume serial query failed for ") + mountPoint, kDeviceTag,
                     QString::fromUtf8(e.what()));
    co_return QString();
  }
}
