#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/process_runner.h"
#include "kit/provider.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <optional>

// Lists the external drives plugged in: pen drives and USB disks, never the internal ones. On Windows
// it asks PowerShell and the CIM disk classes; elsewhere the platform's block-device listing. Never fails
// towards its callers: every error is an empty list with a log line.
class UsbDetectorService {
 public:
  static const QString kLogicalDisksCommand;
  static const QString kPhysicalDisksCommand;

  explicit UsbDetectorService(kit::ProcessRunner& runner) : m_runner(runner) {}

  // In the order of the logical-disk answer.
  QCoro::Task<QList<DetectedDrive>> detectRemovableDrives();
  QCoro::Task<QList<DetectedDrive>> _detectWindows();
  QCoro::Task<QList<DetectedDrive>> _detectLinux();
  // The command's standard output, or nothing (exit code not 0, no start, time limit passed).
  QCoro::Task<std::optional<QString>> _runPowerShell(QString command);

  // PowerShell's JSON as objects: a lone object as one, an array's objects in order, anything else none.
  static QList<QVariantMap> decodeJsonObjects(const QString& text);
  static QList<DetectedDrive> parseWindowsDrives(const QString& logicalDisks, const QString& physicalDisks);
  // The first USB disk that the volume fills from 85 % to 102 %.
  static std::optional<QVariantMap> _matchUsbDisk(qint64 volumeSize, const QList<QVariantMap>& usbDisks);

 private:
  kit::ProcessRunner& m_runner;
};

// PowerShell with the four arguments the drive services always give it.
QStringList powerShellArguments(const QString& command);
// A JSON number as a whole number; nothing for any other value.
std::optional<qint64> wholeNumberOf(const QVariant& value);

extern const kit::Provider<UsbDetectorService> usbDetectorServiceProvider;
