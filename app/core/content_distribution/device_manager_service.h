#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/process_runner.h"
#include "kit/provider.h"

#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>

// The registry of drives seen before, "content_dist_known_devices" in the settings box. A drive is filed
// under its weak fingerprint (label and size) and, when its volume serial is known, under its serial
// fingerprint; neither holds the drive letter, so a drive seen under another letter is still known.
class DeviceManagerService {
 public:
  using SerialQuery = std::function<QCoro::Task<QString>(QString root)>;

  explicit DeviceManagerService(SerialQuery serialQuery) : m_serialQuery(std::move(serialQuery)) {}

  // Any failure counts the drive as new.
  QCoro::Task<bool> isKnownDevice(DetectedDrive drive);
  // Any failure is logged and swallowed.
  QCoro::Task<> rememberDevice(DetectedDrive drive);

  static QString weakFingerprint(const DetectedDrive& drive);
  static QString serialFingerprint(const QString& serial);
  // The volume serial of the drive that holds `root`, or an empty text: on Windows from PowerShell, elsewhere
  // the file system's UUID.
  static QCoro::Task<QString> queryVolumeSerial(kit::ProcessRunner& runner, QString root);
  static QCoro::Task<QString> _queryVolumeSerialWindows(kit::ProcessRunner& runner, QString root);
  static QCoro::Task<QString> _queryVolumeSerialLinux(kit::ProcessRunner& runner, QString root);
  static QString serialQueryCommand(const QString& driveLetter);

  QVariantMap _loadKnown() const;

 private:
  SerialQuery m_serialQuery;
};

extern const kit::Provider<DeviceManagerService> deviceManagerServiceProvider;
