#pragma once

// School Mode on the app test device: a principal signed in, the router at "/school_mode", drives that a
// fake block-device listing reports (folders of the test), a library of its own, and the real import and
// install services over them.
#include "features/school_mode/presentation/drive_card.h"
#include "features/school_mode/presentation/school_mode_page.h"

#include "core/content_distribution/auto_import_service.h"
#include "core/content_distribution/deployment_log_service.h"
#include "core/content_distribution/file_copier.h"
#include "core/content_distribution/package_installer_service.h"
#include "core/content_distribution/storage_manager_service.h"
#include "core/platform/process_runner_provider.h"
#include "core/routing/presentation/app_router.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"

#include "support/app_test_device.h"
#include "support/chapter_package_builder.h"
#include "support/distribution_fakes.h"

#include <QApplication>
#include <QUuid>
#include <QtTest/QTest>

#include <memory>

namespace school_mode_test {

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::spinUntil;

class SchoolModeTest : public lumora::test::AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    return {processRunnerProvider.overrideWithValue(runner), storageManagerServiceProvider.overrideWithValue(storage),
            fileCopierProvider.overrideWithValue(copier)};
  }
  void SetUp() override {
    AppTestDevice::SetUp();
    settings().put("content_dist_library_root", libraryRoot);
  }
  void TearDown() override {
    // Installs left running by a closed page end before the services they use.
    spinUntil([this] { return installsDone(); }, 20000);
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  static QString uniqueDir(const QString& what) {
    return lumora::test::freshDir(what + u'-' + QUuid::createUuid().toString(QUuid::Id128));
  }
  // A drive folder the listing reports from now on; `label` may be empty.
  QString addDrive(const QString& label) {
    const QString folder = uniqueDir("drive");
    runner->drives.append({folder, label});
    return folder;
  }
  static QString package(const QString& drive, const QString& name, const QString& chapter, const QString& version,
                         const QString& subject = "Science") {
    return lumora::test::writeChapterPackage(drive + "/" + name, "Class 8", subject, chapter, version);
  }

  // Imports every drive and installs its new and updated packages through the services, as an earlier
  // visit would have.
  void installAllDrives() {
    const QList<AutoImportReport> reports = await(read(autoImportServiceProvider).scanAllDrives());
    PackageInstallerService& installer = container->read(packageInstallerServiceProvider, libraryRootPath());
    for (const AutoImportReport& r : reports) {
      QList<PlannedInstall> plans;
      for (const PlannedInstall& p : r.plans) {
        if (p.action == PlannedAction::installNew || p.action == PlannedAction::update) plans << p;
      }
      await(installer.installAll(plans, r.drive.label, libraryRootPath(), ""));
    }
  }
  QString libraryRootPath() const { return QDir::toNativeSeparators(QDir::cleanPath(libraryRoot)); }
  QList<DeploymentLogEntry> logged() { return read(deploymentLogServiceProvider).loadAll(); }
  bool installsDone() const { return !pagePtr || !pagePtr->isInstallingAny(); }

  // Signs a principal in and opens "/school_mode"; returns the page once its first scan has ended.
  SchoolModePage* openPage(int width = 1280, int height = 720) {
    if (!signedIn) {
      signInAs("principal", "head@school.in");
      signedIn = true;
    }
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = lumora::test::showInWindow(router->view(), width, height);
    router->go("/school_mode");
    drainEvents(10);
    pagePtr = currentPage();
    if (!pagePtr) return nullptr;
    waitForScan();
    return pagePtr;
  }
  SchoolModePage* currentPage() const {
    QWidget* page = router ? router->currentPage() : nullptr;
    if (!page) return nullptr;
    if (auto* own = qobject_cast<SchoolModePage*>(page)) return own;
    return page->findChild<SchoolModePage*>();
  }
  // Waits for the scan running (or, on a page just opened, the first one) to end.
  void waitForScan() {
    const int target = pagePtr->isScanning() || pagePtr->completedScans() == 0 ? pagePtr->completedScans() + 1
                                                                                 : pagePtr->completedScans();
    ASSERT_TRUE(spinUntil([&] { return pagePtr->completedScans() >= target && !pagePtr->isScanning(); }, 20000));
    drainEvents();
  }
  static void click(AppButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }
  void installAndWait(DriveCard* card) {
    click(card->installButton());
    ASSERT_TRUE(pagePtr->isInstallingAny());
    ASSERT_TRUE(spinUntil([&] { return !pagePtr->isInstallingAny(); }, 30000));
    drainEvents();
  }
  static AppDialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) return d;
    }
    return nullptr;
  }

  std::shared_ptr<lumora::test::DriveListing> runner = std::make_shared<lumora::test::DriveListing>();
  std::shared_ptr<lumora::test::FixedStorage> storage = std::make_shared<lumora::test::FixedStorage>();
  std::shared_ptr<lumora::test::DamagingCopier> copier = std::make_shared<lumora::test::DamagingCopier>();
  QString libraryRoot = uniqueDir("library");
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
  QPointer<SchoolModePage> pagePtr;
  bool signedIn = false;
};

}  // namespace school_mode_test
