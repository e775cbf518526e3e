/*
 * Finds external drives and tells pen drives from USB disks. On Windows two CIM answers, logical
 * and physical disks, are decoded from JSON and joined by size, since the selected columns share
 * no key; elsewhere one lsblk listing gives the volume and its disk together. A volume not marked
 * removable counts as external only if it nearly fills a USB disk. Both branches run their command
 * through the shared process runner, and detectRemovableDrives turns an exception into an empty
 * list.
 */
#include "core/content_distribution/usb_detector_service.h"

#include "core/logging/app_logger.h"
#include "core/platform/linux_drives.h"
#include "core/platform/process_runner_provider.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <QDir>

#include <cmath>

namespace {

const QString kUsbTag = QStringLiteral("UsbDetectorService");
constexpr std::chrono::seconds kDiskQueryLimit{20};

// A null, a number or a missing key reads as empty text, so callers need only one check.
QString textOf(const QVariantMap& m, const QString& key) {
  const QVariant v = m.value(key);
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// The model text is the only hint used: a disk whose model lacks "SSD" is listed as a hard disk.
DriveKind kindOfUsbDisk(const QString& model) {
  return model.toUpper().contains(QStringLiteral("SSD")) ? DriveKind::externalSsd : DriveKind::externalHdd;
}

// Compares a volume with its whole disk. On a disk of 1000 GB a volume of 990 GB gives 0.99 and
// passes, while one of 500 GB gives 0.5 and fails, so a disk split into halves is not recognised.
// The bound above 1 admits a volume reported slightly larger than its disk.
bool fillsDisk(qint64 volumeSize, qint64 diskSize) {
  if (diskSize <= 0) return false;
  const double ratio = static_cast<double>(volumeSize) / static_cast<double>(diskSize);
  return ratio >= 0.85 && ratio <= 1.02;
}

}  // namespace

const QString UsbDetectorService::kLogicalDisksCommand = QStringLiteral(
    "Get-CimInstance Win32_LogicalDisk | Select-Object DeviceID,DriveType,VolumeName,Size,FreeSpace | ConvertTo-Json");
const QString UsbDetectorService::kPhysicalDisksCommand = QStringLiteral(
    "Get-CimInstance Win32_DiskDrive | Select-Object InterfaceType,MediaType,Model,Size | ConvertTo-Json");

const kit::Provider<UsbDetectorService> usbDetectorServiceProvider{
    QStringLiteral("usbDetectorServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<UsbDetectorService>(ref.read(processRunnerProvider));
    }};

QStringList powerShellArguments(const QString& command) {
  return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"), command};
}

std::optional<qint64> wholeNumberOf(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
      return value.toLongLong();
    case QMetaType::Double: {
      const double cut = std::trunc(value.toDouble());
      // The bounds lie just inside the qint64 range, because casting a double outside it is
      // undefined. NaN fails both comparisons and also ends as nothing.
      if (cut >= -9.0e18 && cut <= 9.0e18) return static_cast<qint64>(cut);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

QCoro::Task<QList<DetectedDrive>> UsbDetectorService::detectRemovableDrives() {
  try {
#ifdef Q_OS_WIN
    QList<DetectedDrive> drives = co_await _detectWindows();
#else
    QList<DetectedDrive> drives = co_await _detectLinux();
#endif
    co_return drives;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("detectRemovableDrives failed"), kUsbTag, QString::fromUtf8(e.what()));
    co_return QList<DetectedDrive>();
  }
}

QCoro::Task<QList<DetectedDrive>> UsbDetectorService::_detectWindows() {
  const std::optional<QString> logical = co_await _runPowerShell(kLogicalDisksCommand);
  // Without logical disks there is nothing to list. Without physical disks the empty text decodes
  // to no USB disks, so pen drives are still found and only the fixed USB disks drop out.
  if (!logical) co_return QList<DetectedDrive>();
  const std::optional<QString> physical = co_await _runPowerShell(kPhysicalDisksCommand);
  co_return parseWindowsDrives(*logical, physical.value_or(QString()));
}

QCoro::Task<QList<DetectedDrive>> UsbDetectorService::_detectLinux() {
  QList<DetectedDrive> drives;
  try {
    const kit::ProcessOutput out =
        co_await m_runner.run(QStringLiteral("lsblk"), linuxVolumeListingArguments(), kDiskQueryLimit);
    if (out.exitCode != 0) {
      AppLogger::warning(QStringLiteral("lsblk exit %1: %2").arg(QString::number(out.exitCode), out.standardError), kUsbTag);
      co_return drives;
    }
    for (const LinuxVolume& v : parseLinuxUsbVolumes(out.standardOutput)) {
      // The mount point "/" already ends with the separator and must not get a second one.
      const QString root = v.mountPoint.endsWith(QDir::separator()) ? v.mountPoint : v.mountPoint + QDir::separator();
      // Removable volumes are taken at any size; the others must pass the size test, as on
      // Windows.
      if (v.removable) {
        drives.append(DetectedDrive{root, v.label, DriveKind::usb, v.sizeBytes});
      } else if (fillsDisk(v.sizeBytes, v.diskSizeBytes)) {
        drives.append(DetectedDrive{root, v.label, kindOfUsbDisk(v.diskModel), v.sizeBytes});
      }
    }
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Block device listing failed"), kUsbTag, QString::fromUtf8(e.what()));
  }
  co_return drives;
}

QCoro::Task<std::optional<QString>> UsbDetectorService::_runPowerShell(QString command) {
  try {
    const kit::ProcessOutput out =
        co_await m_runner.run(QStringLiteral("powershell"), powerShellArguments(command), kDiskQueryLimit);
    if (out.exitCode != 0) {
      AppLogger::warning(QStringLiteral("PowerShell exit %1: %2").arg(QString::number(out.exitCode), out.standardError),
                         kUsbTag);
      co_return std::nullopt;
    }
    co_return out.standardOutput;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("PowerShell invocation failed"), kUsbTag, QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
}

QList<QVariantMap> UsbDetectorService::decodeJsonObjects(const QString& text) {
  const QString trimmed = text.trimmed();
  // ConvertTo-Json prints nothing for an empty result, which is a normal answer and so is not
  // logged as unparseable.
  if (trimmed.isEmpty() || trimmed == u"null") return {};
  const std::optional<kit::OrderedJson> json = kit::parseJson(trimmed.toUtf8());
  if (!json) {
    AppLogger::warning(QStringLiteral("Unparseable PowerShell JSON: not one JSON value"), kUsbTag);
    return {};
  }
  const QVariant value = kit::fromOrderedJson(*json);
  // ConvertTo-Json writes a single piped object without an array around it, as on a PC with one
  // disk.
  if (value.typeId() == QMetaType::QVariantMap) return {value.toMap()};
  QList<QVariantMap> out;
  if (value.typeId() == QMetaType::QVariantList) {
    for (const QVariant& item : value.toList()) {
      if (item.typeId() == QMetaType::QVariantMap) out << item.toMap();
    }
  }
  return out;
}

std::optional<QVariantMap> UsbDetectorService::_matchUsbDisk(qint64 volumeSize, const QList<QVariantMap>& usbDisks) {
  for (const QVariantMap& disk : usbDisks) {
    const std::optional<qint64> size = wholeNumberOf(disk.value(QStringLiteral("Size")));
    // A disk that reports no size cannot be compared and is passed over.
    if (!size || *size <= 0) continue;
    if (fillsDisk(volumeSize, *size)) return disk;
  }
  return std::nullopt;
}

QList<DetectedDrive> UsbDetectorService::parseWindowsDrives(const QString& logicalDisks, const QString& physicalDisks) {
  QList<QVariantMap> usbDisks;
  for (const QVariantMap& disk : decodeJsonObjects(physicalDisks)) {
    if (textOf(disk, QStringLiteral("InterfaceType")).toUpper() != u"USB") continue;
    // Volumes on removable media are accepted by their drive type below. Kept here, a stick of 64
    // GB could match a fixed volume of 60 GB, since 60 / 64 is about 0.94.
    if (textOf(disk, QStringLiteral("MediaType")).toUpper().contains(QStringLiteral("REMOVABLE"))) continue;
    usbDisks << disk;
  }
  QList<DetectedDrive> drives;
  for (const QVariantMap& disk : decodeJsonObjects(logicalDisks)) {
    const QString id = textOf(disk, QStringLiteral("DeviceID"));
    if (id.isEmpty()) continue;
    // A missing type becomes 0, which neither branch below accepts.
    const qint64 type = wholeNumberOf(disk.value(QStringLiteral("DriveType"))).value_or(0);
    // Stays empty when Windows gives null, as for a card reader with no card in it; such a drive
    // is left out.
    const std::optional<qint64> size = wholeNumberOf(disk.value(QStringLiteral("Size")));
    const QString label = textOf(disk, QStringLiteral("VolumeName"));
    // "E:" alone means the current directory on that drive, so the backslash is added to name its
    // root.
    const QString root = id.endsWith(u'\\') ? id : id + u'\\';
    // In Win32_LogicalDisk type 2 is a removable disk and type 3 a local fixed disk. USB hard
    // disks report type 3 like internal ones, hence the match against the USB disks.
    if (type == 2) {
      if (size) drives.append(DetectedDrive{root, label, DriveKind::usb, *size});
    } else if (type == 3 && size) {
      if (const std::optional<QVariantMap> match = _matchUsbDisk(*size, usbDisks)) {
        drives.append(DetectedDrive{root, label, kindOfUsbDisk(textOf(*match, QStringLiteral("Model"))), *size});
      }
    }
  }
  return drives;
}
