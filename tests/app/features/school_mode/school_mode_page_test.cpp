// What the School Mode page shows of the drives and their packages, and what its install does.
#include "features/school_mode/presentation/count_badge.h"
#include "features/school_mode/presentation/school_mode_details_dialog.h"

#include "core/content_distribution/install_journal.h"
#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/device_manager_service.h"
#include "core/content_distribution/package_scanner_service.h"
#include "core/content_distribution/package_verifier_service.h"
#include "core/content_distribution/sync_planner.h"
#include "core/content_distribution/usb_detector_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/page_column.h"

#include "support/log_capture.h"

#include "school_mode_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using namespace school_mode_test;
using lumora::test::LogCapture;

QStringList texts(const QList<AppText*>& labels) {
  QStringList out;
  for (const AppText* t : labels) out << t->text();
  return out;
}

// The rows of the dialog share their object names, so one name yields one label per row. Titles
// and subtitles of the same row therefore sit at the same index.
QList<AppText*> rowTexts(const AppDialog* dialog, const char* name) {
  return dialog->content()->findChildren<AppText*>(QString::fromLatin1(name));
}

// Counts in the order the card shows its badges: first new, second updates, third already
// installed, fourth corrupted. The fifth stays 0 in the tests here.
QList<int> countsOf(const DriveCard* card) {
  QList<int> counts;
  for (const CountBadge* b : card->badges()) counts << b->count();
  return counts;
}

// An import whose scan of all drives breaks, as a failing file system would make it.
class BrokenImport : public AutoImportService {
 public:
  using AutoImportService::AutoImportService;
  // The delay makes the failure arrive later, through the event loop, and not inside the call that
  // starts the scan. The exception then reaches whoever awaits the task.
  QCoro::Task<QList<AutoImportReport>> scanAllDrives() override {
    co_await kit::delay(std::chrono::milliseconds(1));
    throw std::runtime_error("the drive listing broke off");
  }
};

class SchoolModePageTest : public SchoolModeTest {
 protected:
  // A drive "CONTENT" with Light 1.1, plugged in after Light 1.0 was installed from another drive.
  QString driveUpdatingLight() {
    package(addDrive("OLD"), "light.chapterpkg", "Light", "1.0");
    // The order matters: 1.0 must be in the library before the listing is emptied, and OLD must be
    // gone before CONTENT appears, or the page would show two cards. This install also leaves one
    // entry in the deployment log, which tests that read the log have to count.
    installAllDrives();
    runner->drives.clear();
    const QString drive = addDrive("CONTENT");
    package(drive, "light.chapterpkg", "Light", "1.1");
    return drive;
  }
};

TEST_F(SchoolModePageTest, WithoutDrivesItSaysSo) {
  AppLocale::setHindi(false);
  SchoolModePage* page = openPage();
  // openPage() returns null when the route did not lead to the page, so this stops the test before
  // the pointer is used.
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->emptyMessage()->isVisible());
  EXPECT_EQ(texts(page->emptyMessage()->findChildren<AppText*>()),
            (QStringList{"No USB / Pen Drive detected.", "Plug in a drive prepared by the AI Ondrako and tap refresh."}));
  EXPECT_TRUE(page->driveCards().isEmpty());
  EXPECT_FALSE(page->errorCard()->isVisible());
  EXPECT_FALSE(page->showsProgress());

  // A scan with nothing to show yet waits behind a progress ring, the refresh button off.
  package(addDrive("CONTENT"), "light.chapterpkg", "Light", "1.0");
  page->scan();
  // Checked before any event is processed, so scan() has to show the ring and switch the button
  // off before it returns.
  EXPECT_TRUE(page->showsProgress());
  EXPECT_FALSE(page->refreshButton()->isEnabled());
  waitForScan();
  EXPECT_TRUE(page->refreshButton()->isEnabled());
  EXPECT_FALSE(page->showsProgress());
  EXPECT_FALSE(page->emptyMessage()->isVisible());
  EXPECT_EQ(page->driveCards().size(), 1);
}

// Runs the page over BrokenImport, so the first scan on opening and each later one ends in an
// exception.
class SchoolModeBrokenScanTest : public SchoolModeTest {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    // The base list has to be kept: it carries the fake drive listing, storage and copier that the
    // rest of the fixture works with.
    std::vector<kit::Override> overrides = SchoolModeTest::extraOverrides();
    // BrokenImport gets its collaborators from the container like a normal service; only
    // scanAllDrives() behaves differently.
    overrides.push_back(autoImportServiceProvider.overrideWith([](kit::Ref& ref) {
      return std::make_shared<BrokenImport>(ref.read(usbDetectorServiceProvider), ref.read(deviceManagerServiceProvider),
                                            ref.read(packageScannerServiceProvider),
                                            ref.read(packageVerifierServiceProvider), ref.read(syncPlannerProvider),
                                            ref.read(installJournalProvider));
    }));
    return overrides;
  }
};

TEST_F(SchoolModeBrokenScanTest, AFailedScanShowsItsErrorAboveTheMessage) {
  AppLocale::setHindi(false);
  // Must exist before the page opens, because the first scan already fails while openPage() waits
  // for it.
  LogCapture log(AppLogger::instance());
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->errorCard()->isVisible());
  EXPECT_EQ(page->errorCard()->text(), "the drive listing broke off");
  EXPECT_EQ(page->errorText(), "the drive listing broke off");
  EXPECT_TRUE(page->emptyMessage()->isVisible());
  EXPECT_LT(page->errorCard()->y(), page->emptyMessage()->y());
  EXPECT_TRUE(log.has(kit::LogLevel::Error, "[SchoolModePage] School Mode scan failed"));
  // The next scan clears the error until it fails again.
  page->scan();
  // Looked at before the event loop runs again, so the second failure cannot have arrived yet and
  // only the clearing shows.
  EXPECT_FALSE(page->errorCard()->isVisible());
  waitForScan();
  EXPECT_TRUE(page->errorCard()->isVisible());
}

TEST_F(SchoolModePageTest, ADriveWhoseChaptersAreAllInstalledOffersNothing) {
  const QString drive = addDrive("CONTENT");
  package(drive, "light.chapterpkg", "Light", "1.0");
  package(drive, "sound.chapterpkg", "Sound", "2.1");
  // Installs through the services before the page exists, so its first scan already finds both
  // chapters at the same versions in the library.
  installAllDrives();
  AppLocale::setHindi(false);
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->driveCards().size(), 1);
  DriveCard* card = page->driveCards()[0];
  EXPECT_EQ(card->installButton()->button()->label(), "Nothing to Install");
  EXPECT_FALSE(card->installButton()->button()->isEnabled());
  // Both packages, Light 1.0 and Sound 2.1, count in the third badge; with no new ones and no
  // updates the button has nothing to offer.
  EXPECT_EQ(countsOf(card), (QList<int>{0, 0, 2, 0, 0}));
  EXPECT_FALSE(card->newDeviceChip()->isVisible());  // the earlier import remembered it
  // This line tells of installs started from the page; the earlier one went through the services
  // and does not appear.
  EXPECT_FALSE(card->lastInstallText()->isVisible());

  click(card->detailsButton());
  drainEvents();
  AppDialog* dialog = shownDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->titleText()->text(), "CONTENT — Details");
  QStringList titles = texts(rowTexts(dialog, "detailsTitle"));
  QStringList subtitles = texts(rowTexts(dialog, "detailsSubtitle"));
  // Sorted because the test does not rely on the order in which the packages were found. Titles
  // and subtitles are sorted separately, so after this their indexes no longer pair up.
  titles.sort();
  subtitles.sort();
  EXPECT_EQ(titles, (QStringList{"Class 8|Science|Light", "Class 8|Science|Sound"}));
  EXPECT_EQ(subtitles, (QStringList{"Version 1.0 — Already Installed", "Version 2.1 — Already Installed"}));
  EXPECT_EQ(dialog->content()->size(), QSize(420, 420));
  // The dialog is still open, so its rows and its title have to change language in place.
  AppLocale::setHindi(true);
  EXPECT_TRUE(texts(rowTexts(dialog, "detailsSubtitle")).contains("वर्शन 1.0 — पहले से इंस्टॉल"));
  EXPECT_EQ(dialog->titleText()->text(), "CONTENT — विवरण");
  dialog->button(0)->click();
  drainEvents();
  EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(SchoolModePageTest, InstallingTwoNewAndOneUpdatedPackageShowsTheLibraryAfterIt) {
  const QString drive = driveUpdatingLight();
  package(drive, "sound.chapterpkg", "Sound", "1.0");
  package(drive, "maths/fractions.chapterpkg", "Fractions", "1.0", "Maths");

  AppLocale::setHindi(false);
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->driveCards().size(), 1);
  DriveCard* card = page->driveCards()[0];
  EXPECT_EQ(card->labelText()->text(), "CONTENT");
  EXPECT_EQ(card->rootText()->text(), page->reports()[0].drive.rootPath);
  EXPECT_TRUE(card->newDeviceChip()->isVisible());
  EXPECT_EQ(card->newDeviceChip()->text(), "New Device");
  // Sound and Fractions are new, Light goes from 1.0 to 1.1: two and one, which the button adds up
  // to 3.
  EXPECT_EQ(countsOf(card), (QList<int>{2, 1, 0, 0, 0}));
  EXPECT_EQ(card->badges()[1]->text(), "Updates: 1");
  EXPECT_EQ(card->installButton()->button()->label(), "Install / Update All (3)");
  ASSERT_TRUE(card->installButton()->button()->isEnabled());

  click(card->installButton());
  // Busy while it installs, and not to be started twice.
  EXPECT_TRUE(page->isInstalling(page->reports()[0].drive.rootPath));
  // No event has run since the click, so the busy state must be set within the click itself. The
  // disabled button is what keeps a second install from starting.
  EXPECT_TRUE(card->installButton()->button()->isLoading());
  EXPECT_FALSE(card->installButton()->button()->isEnabled());
  ASSERT_TRUE(spinUntil([&] { return !page->isInstallingAny(); }, 30000));
  drainEvents();

  // Fetched again, since the drives are scanned anew after an install and the old card need not be
  // the one shown now.
  card = page->driveCards()[0];
  EXPECT_TRUE(card->lastInstallText()->isVisible());
  EXPECT_EQ(card->lastInstallText()->text(), "Last install: 3 succeeded, 0 failed");
  // The three packages moved from new and updates to installed: {2, 1, 0, 0, 0} became {0, 0, 3,
  // 0, 0}.
  EXPECT_EQ(countsOf(card), (QList<int>{0, 0, 3, 0, 0}));
  EXPECT_FALSE(card->newDeviceChip()->isVisible());
  EXPECT_EQ(card->installButton()->button()->label(), "Nothing to Install");
  EXPECT_FALSE(card->installButton()->button()->isLoading());
  AppLocale::setHindi(true);
  EXPECT_EQ(card->lastInstallText()->text(), "पिछला इंस्टॉल: 3 सफल, 0 विफल");

  // Logged for the principal's school, under the drive's label and root.
  const QList<DeploymentLogEntry> entries = logged();
  // One entry from the Light 1.0 install in driveUpdatingLight() and three from the page.
  ASSERT_EQ(entries.size(), 4);
  const QString root = page->reports()[0].drive.rootPath;
  QStringList results;
  // Starts at 1 to pass over that earlier entry: it came from the drive OLD and not through the
  // page, so school and label would not match.
  for (qsizetype i = 1; i < entries.size(); ++i) {
    results << entries[i].result;
    EXPECT_EQ(entries[i].schoolId, "school_001");
    EXPECT_EQ(entries[i].deviceLabel, "CONTENT (" + root + ")");
  }
  results.sort();
  EXPECT_EQ(results, (QStringList{"installed", "installed", "updated"}));
  // The index is keyed by class, subject and chapter joined with a bar, without the version; an
  // update therefore replaces the entry of 1.0.
  EXPECT_EQ(read(contentIndexServiceProvider).loadAll().value("Class 8|Science|Light").version, "1.1");
}

TEST_F(SchoolModePageTest, APackageThatFailedVerificationShowsItsFileAndWhy) {
  const QString drive = addDrive("");
  lumora::test::ChapterPackageBuilder broken;
  // The checksum recorded for metadata.json does not match the file, so the package can be found
  // and read but fails its verification.
  broken.checksums = lumora::test::ChapterPackageBuilder::Json{{"metadata.json", std::string(64, '0')}};
  broken.write(drive + "/broken.chapterpkg");
  package(drive, "light.chapterpkg", "Light", "1.0");
  AppLocale::setHindi(false);
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->driveCards().size(), 1);
  DriveCard* card = page->driveCards()[0];
  // A drive without a label goes by its root.
  EXPECT_EQ(card->labelText()->text(), page->reports()[0].drive.rootPath);
  // One new package and one corrupted; the button counts only what can be installed, hence (1).
  EXPECT_EQ(countsOf(card), (QList<int>{1, 0, 0, 1, 0}));
  EXPECT_EQ(card->installButton()->button()->label(), "Install / Update All (1)");

  AppDialog* dialog = page->showDetails(page->reports()[0]);
  drainEvents();
  EXPECT_EQ(dialog->titleText()->text(), " — Details");
  const QList<AppText*> titles = rowTexts(dialog, "detailsTitle");
  const QList<AppText*> subtitles = rowTexts(dialog, "detailsSubtitle");
  ASSERT_EQ(titles.size(), 2);
  // The rows may come in either order. If the broken package is row 0, Light is row 1, and the
  // other way round, so 1 - bad is the good row.
  const int bad = titles[0]->text() == "broken.chapterpkg" ? 0 : 1;
  EXPECT_EQ(titles[bad]->text(), "broken.chapterpkg");
  EXPECT_TRUE(subtitles[bad]->text().startsWith("Corrupted package: checksum mismatch in ")) << subtitles[bad]->text().toStdString();
  EXPECT_EQ(subtitles[1 - bad]->text(), "Version 1.0 — New");
  dialog->reject();

  // A failed package with no text of its own still says what it is.
  PlannedInstall silent;
  // Only the path is set, with backslashes. The title must be cut at those too, whatever separator
  // the system running the test uses.
  silent.verification.packagePath = "E:\\x\\y.chapterpkg";
  EXPECT_EQ(SchoolModeDetailsDialog::titleOf(silent), "y.chapterpkg");
  EXPECT_EQ(SchoolModeDetailsDialog::subtitleOf(silent).text(), "Corrupted");

  // Only the whole package is installed.
  installAndWait(card);
  // The corrupted package is never tried, so it does not count as failed either, and the log gets
  // a single entry.
  EXPECT_EQ(page->driveCards()[0]->lastInstallText()->text(), "Last install: 1 succeeded, 0 failed");
  EXPECT_EQ(logged().size(), 1);
}

TEST_F(SchoolModePageTest, ARolledBackInstallCountsAsFailed) {
  driveUpdatingLight();
  AppLocale::setHindi(false);
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  // Switched on only now: earlier it would have damaged the install of 1.0 that this update needs
  // to fall back on.
  copier->damageInstalls = true;
  installAndWait(page->driveCards()[0]);
  DriveCard* card = page->driveCards()[0];
  EXPECT_EQ(card->lastInstallText()->text(), "Last install: 0 succeeded, 1 failed");
  // The library still holds 1.0, so the update is still offered.
  EXPECT_EQ(countsOf(card), (QList<int>{0, 1, 0, 0, 0}));
  // Entries are appended, so the last is the page's attempt and the one before it the install of
  // 1.0.
  EXPECT_EQ(logged().last().result, "rolledBack");
  // A failed install is reported on its card; the error card is not used for it.
  EXPECT_FALSE(page->errorCard()->isVisible());
}

TEST_F(SchoolModePageTest, LeavingThePageDuringAnInstallLetsTheInstallFinish) {
  const QString drive = addDrive("CONTENT");
  package(drive, "light.chapterpkg", "Light", "1.0");
  package(drive, "sound.chapterpkg", "Sound", "1.0");
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  click(page->driveCards()[0]->installButton());
  ASSERT_TRUE(page->isInstallingAny());
  // Destroys the page in the middle of its install, so whatever still runs must not touch the
  // page's widgets.
  window.reset();
  router.reset();
  drainEvents(10);
  ASSERT_TRUE(pagePtr.isNull());
  // With the page gone there is no isInstallingAny() to ask. The log tells instead: two packages,
  // two entries.
  ASSERT_TRUE(spinUntil([&] { return logged().size() == 2; }, 30000));
  // Let the rescan after it run out too.
  drainEvents(50);
  EXPECT_EQ(read(contentIndexServiceProvider).count(), 2);
  EXPECT_EQ(shownDialog(), nullptr);
}

TEST_F(SchoolModePageTest, PullingTheListDownPastItsTopScansAgain) {
  addDrive("CONTENT");
  SchoolModePage* page = openPage();
  ASSERT_TRUE(page);
  QWidget* viewport = page->list()->viewport();
  // A pull counts only from the top of the list, so the list has to rest there first.
  ASSERT_EQ(page->list()->verticalScrollBar()->value(), page->list()->verticalScrollBar()->minimum());
  const QPoint at(viewport->width() / 2, 40);
  // The delta is an angle in eighths of a degree, 120 for one usual notch. Positive turns upwards,
  // which at the top of the list is a pull.
  const auto wheel = [&](int delta) {
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
  };
  // Qt names no causing button on a move, so `button` is NoButton there, while `buttons` carries
  // the one held down.
  const auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };

  // The fake counts how often the drives were listed; each scan adds one, so the difference is the
  // number of scans.
  int listings = runner->listings;
  wheel(-120);
  drainEvents();
  EXPECT_EQ(runner->listings, listings);  // scrolling down is not a pull
  wheel(120);
  // waitForScan() waits only for a scan already running, so the pull must have started it by the
  // time the event returns.
  waitForScan();
  EXPECT_EQ(runner->listings, listings + 1);

  listings = runner->listings;
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, at + QPoint(0, 30), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(runner->listings, listings);  // not far enough yet
  // Two more moves of the same drag, at 120 and 200 pixels from the press: going on pulling must
  // not start a second scan.
  mouse(QEvent::MouseMove, at + QPoint(0, 120), Qt::LeftButton);
  mouse(QEvent::MouseMove, at + QPoint(0, 200), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at + QPoint(0, 200), Qt::NoButton);
  waitForScan();
  EXPECT_EQ(runner->listings, listings + 1);  // one pull, one scan
  EXPECT_EQ(page->driveCards().size(), 1);

  // The refresh button scans too.
  listings = runner->listings;
  page->refreshButton()->click();
  waitForScan();
  EXPECT_EQ(runner->listings, listings + 1);
}

TEST_F(SchoolModePageTest, OnlyTheRolesOfTheGuardOpenTheRoute) {
  // Signs in here and does not call openPage(), which would sign in a principal and wait for a
  // scan that this role never gets.
  signInAs("teacher", "teacher@school.in");
  signedIn = true;
  router = createAppRouter(*container, buildAppRoutes(*container));
  router->setAnimationsEnabled(false);
  window = lumora::test::showInWindow(router->view(), 1280, 720);
  router->go("/school_mode");
  drainEvents(10);
  EXPECT_EQ(currentPage(), nullptr);
  // The router must also have left the path, not merely shown something else under it.
  EXPECT_NE(router->currentState().path, "/school_mode");
}

}  // namespace
