#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>

#include <QCoroTask>

class DeviceManagerService;
class InstallJournal;
class PackageScannerService;
class PackageVerifierService;
class SyncPlanner;
class UsbDetectorService;

// What importing one drive found: the drive, whether it was new to this PC, one plan per package in scan
// order, and their counts.
struct AutoImportReport {
  DetectedDrive drive;
  bool isNewDevice = false;
  QList<PlannedInstall> plans;
  InstallSummary summary;
};

// Runs the import of a drive: is it known, which packages lie on it, are they whole, what would each do
// to the library (planned after any install left in progress was settled, so that the index says what
// the library holds); then remembers the drive. Installs nothing.
class AutoImportService {
 public:
  AutoImportService(UsbDetectorService& detector, DeviceManagerService& devices, PackageScannerService& scanner,
                    PackageVerifierService& verifier, const SyncPlanner& planner, InstallJournal& journal)
      : m_detector(detector),
        m_devices(devices),
        m_scanner(scanner),
        m_verifier(verifier),
        m_planner(planner),
        m_journal(journal) {}
  virtual ~AutoImportService() = default;

  // One report per detected drive, in detection order, the drives imported one after the other. (Virtual
  // for tests of what shows a failed scan.)
  virtual QCoro::Task<QList<AutoImportReport>> scanAllDrives();
  // A failure of the package scan reaches the caller.
  virtual QCoro::Task<AutoImportReport> scanDrive(DetectedDrive drive);

 private:
  UsbDetectorService& m_detector;
  DeviceManagerService& m_devices;
  PackageScannerService& m_scanner;
  PackageVerifierService& m_verifier;
  const SyncPlanner& m_planner;
  InstallJournal& m_journal;
};

extern const kit::Provider<AutoImportService> autoImportServiceProvider;
