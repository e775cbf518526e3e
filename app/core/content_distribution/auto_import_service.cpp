/*
 * Takes each removable drive through a fixed chain of services and reports what its packages would
 * do to the library. scanAllDrives() gets the drives from the detector and awaits scanDrive() for
 * one at a time. scanDrive() feeds the scanner's packages to the verifier and the verifications to
 * the planner, whose plans are then counted. Nothing is caught here, so an exception in any step
 * also ends scanAllDrives() without a result.
 */
#include "core/content_distribution/auto_import_service.h"

#include "core/content_distribution/device_manager_service.h"
#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/package_scanner_service.h"
#include "core/content_distribution/package_verifier_service.h"
#include "core/content_distribution/sync_planner.h"
#include "core/content_distribution/usb_detector_service.h"
#include "core/logging/app_logger.h"

namespace {

const QString kImportTag = QStringLiteral("AutoImportService");

}  // namespace

// The service keeps references to these objects and doesn't own them, so they must outlive it.
const kit::Provider<AutoImportService> autoImportServiceProvider{
    QStringLiteral("autoImportServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<AutoImportService>(ref.read(usbDetectorServiceProvider), ref.read(deviceManagerServiceProvider),
                                                 ref.read(packageScannerServiceProvider),
                                                 ref.read(packageVerifierServiceProvider), ref.read(syncPlannerProvider),
                                                 ref.read(installJournalProvider));
    }};

QCoro::Task<QList<AutoImportReport>> AutoImportService::scanAllDrives() {
  const QList<DetectedDrive> drives = co_await m_detector.detectRemovableDrives();
  QList<AutoImportReport> reports;
  for (const DetectedDrive& drive : drives) {
    AutoImportReport report = co_await scanDrive(drive);
    reports << std::move(report);
  }
  co_return reports;
}

// The drive is taken by value so that the coroutine holds its own copy across the waits below.
QCoro::Task<AutoImportReport> AutoImportService::scanDrive(DetectedDrive drive) {
  // Must be asked before rememberDevice() below, or a new drive would be reported as previously
  // seen.
  const bool known = co_await m_devices.isKnownDevice(drive);
  AppLogger::info(QStringLiteral("Scanning drive ") + drive.rootPath + QStringLiteral(" (\"") + drive.label +
                      QStringLiteral("\") — ") + (known ? QStringLiteral("previously seen") : QStringLiteral("new device")),
                  kImportTag);
  const QStringList roots{drive.rootPath};
  const QList<FoundPackage> found = co_await m_scanner.scanAll(roots);
  const QList<PackageVerification> verifications = co_await m_verifier.verifyAll(found);
  // Stands directly before plan(), with no further wait between them, so that planning sees the
  // settled state.
  co_await m_journal.settle();
  AutoImportReport report{drive, !known, m_planner.plan(verifications), {}};
  report.summary = InstallSummary::fromPlans(report.plans);
  // Comes last, so a drive whose scan or verification throws isn't remembered and its next scan
  // still treats it as new.
  co_await m_devices.rememberDevice(drive);
  const InstallSummary& s = report.summary;
  AppLogger::info(QStringLiteral("Scan of %1 complete: %2 package(s) — new %3, updates %4, same %5, corrupted %6, older %7")
                      .arg(drive.rootPath, QString::number(found.size()), QString::number(s.newCount),
                           QString::number(s.updateCount), QString::number(s.sameCount),
                           QString::number(s.corruptedCount), QString::number(s.olderCount)),
                  kImportTag);
  co_return report;
}
