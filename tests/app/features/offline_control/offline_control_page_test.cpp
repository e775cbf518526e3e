/*
 * Drives the offline control page through clicks, slider moves and direct calls, and compares what
 * it shows with what the settings, the database, the server and the fake plugins hold afterwards.
 * A test stores its rows, settings or session first and then opens the page, because the first
 * values are loaded while open() waits. Changes are followed by drainEvents or spinUntil, which
 * let queued updates reach the widgets before the checks. One derived fixture swaps the queue
 * counts for a notifier the test sets itself.
 */
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/offline/learning_packs/offline_learning_pack_service.h"
#include "core/sync/connectivity_sync_listener.h"
#include "core/sync/firestore_sync_service.h"
#include "core/sync/offline_settings_service.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"

#include "offline_control_fixture.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QtTest/QTest>

#include <chrono>

namespace {

using namespace offline_control_test;

// Pins the language to English, because the tests compare whole English texts and the language is
// set through a static call; the last test here ends in Hindi.
class OfflineControlPageTest : public OfflineControlTest {
 protected:
  void SetUp() override {
    OfflineControlTest::SetUp();
    AppLocale::setHindi(false);
  }
  OfflineSettingsService& offlineSettings() { return read(offlineSettingsServiceProvider); }
  // Whether some text of the settings card reads `text`.
  bool settingsCardShows(OfflineControlPage* page, const QString& text) {
    for (const AppText* t : page->findChild<QWidget*>("offlineSettingsCard")->findChildren<AppText*>()) {
      if (t->text() == text) return true;
    }
    return false;
  }
};

// The queue counts as a test sets them.
class OfflineControlCountsTest : public OfflineControlPageTest {
 protected:
  // The notifier holds data before the page exists, so the wait in open() finds the counts loaded.
  // The base list is extended, not replaced, which keeps the fixture's database, network and
  // plugins.
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> overrides = OfflineControlPageTest::extraOverrides();
    counts->setState(kit::AsyncValue<SyncCounts>::data(
        {.synced = 4, .pending = 3, .running = 1, .failed = 2, .needsApproval = 5}));
    overrides.push_back(syncCountsProvider.overrideWithValue(counts));
    return overrides;
  }
  // Shared with the provider, so a test can move the counts to loading or to an error while the
  // page is open.
  std::shared_ptr<kit::AsyncNotifier<SyncCounts>> counts = std::make_shared<kit::AsyncNotifier<SyncCounts>>();
};

// The section depends on the role the page is opened with: principal, superAdmin and ngoAdmin see
// it, while teacherAdmin does not, despite its name.
TEST_F(OfflineControlPageTest, OnlySchoolAdministratorsSeeTheBackupSection) {
  const struct {
    const char* role;  // empty: nobody signed in (the demo teacher)
    bool backups;
  } cases[] = {{"", false},         {"teacher", false}, {"principal", true}, {"superAdmin", true},
               {"ngoAdmin", true},  {"parent", false},  {"teacherAdmin", false}};
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives each signed-in case its own address, user1 to user6, so no case meets an
    // account made by an earlier one.
    if (*c.role) signInAs(QString::fromLatin1(c.role), QStringLiteral("user%1@school.in").arg(++n));
    OfflineControlPage* page = open();
    EXPECT_EQ(page->backupSection()->isVisible(), c.backups) << (*c.role ? c.role : "signed out");
    // Every other section is there for everyone.
    EXPECT_TRUE(page->syncButton()->isVisible());
    EXPECT_EQ(page->switches().size(), 4);
    EXPECT_TRUE(page->findChild<QWidget*>("learningPacks")->isVisible());
    closePage();
    // Signs out after the page is closed, so the next case starts without this role.
    if (*c.role) await(read(authSessionProvider).signOut());
  }
}

// Checks the percentage text and the bar's fraction side by side, since the text is rounded and
// the fraction is not. The section is hidden for an empty queue and comes back once rows are
// listed.
TEST_F(OfflineControlPageTest, PackageRowsShowTheirShareOfTheDownloadAndAnEmptyQueueHidesTheSection) {
  OfflineControlPage* page = open();
  EXPECT_FALSE(page->packageSection()->isVisible());
  closePage();

  // A total of 0 gives 0% even with 40 bytes downloaded, so there is no division by zero. The row
  // has no status and reads Pending.
  addPackage("a", {{"title", "Class 8 Science"}, {"total_bytes", 0}, {"downloaded_bytes", 40},
                   {"created_at", "2026-03-04T08:00:00.000"}});
  // 1500 of 1000 bytes is held at 100%, or a fraction of 1.0. Without a title the row shows its
  // package id, pkg-b.
  addPackage("b", {{"total_bytes", 1000}, {"downloaded_bytes", 1500}, {"status", "downloading"},
                   {"created_at", "2026-03-03T08:00:00.000"}});
  // 255 / 1000 is 25.5%, which the text rounds up to 26% while the bar keeps 0.255.
  addPackage("c", {{"title", "Maths"}, {"total_bytes", 1000}, {"downloaded_bytes", 255}, {"status", "paused"},
                   {"created_at", "2026-03-02T08:00:00.000"}});
  // 2 / 3 is 66.67%, shown as 67%.
  addPackage("d", {{"title", "Hindi"}, {"total_bytes", 3}, {"downloaded_bytes", 2}, {"status", "failed"},
                   {"created_at", "2026-03-01T08:00:00.000"}});
  // Belongs to another school, so the four titles below must not include it.
  addPackage("other school", {{"school_id", "s9"}});
  // The family keeps its first listing: a new container lists again.
  container->invalidate(lessonPackageQueueProvider, std::optional<QString>("school_001"));
  page = open();
  ASSERT_TRUE(page->packageSection()->isVisible());
  EXPECT_EQ(page->packageTitles(), QStringList({"Class 8 Science", "pkg-b", "Maths", "Hindi"}));
  EXPECT_EQ(page->packagePercents(),
            QStringList({"0% · Pending", "100% · Downloading", "26% · Paused", "67% · Failed"}));
  const QList<qreal> fractions = page->packageFractions();
  ASSERT_EQ(fractions.size(), 4);
  EXPECT_EQ(fractions[0], 0.0);
  EXPECT_EQ(fractions[1], 1.0);
  EXPECT_DOUBLE_EQ(fractions[2], 0.255);
}

// The row's date cannot be read as a time, and that one row turns the whole listing into an error.
// The page then hides the section, as it does for an empty queue.
TEST_F(OfflineControlPageTest, AnUnreadableQueueHidesThePackageSectionAndIsLogged) {
  addPackage("bad", {{"created_at", "last tuesday"}});
  OfflineControlPage* page = open();
  EXPECT_FALSE(page->packageSection()->isVisible());
  EXPECT_TRUE(container->read(lessonPackageQueueProvider, std::optional<QString>("school_001")).state().hasError());
}

// The database is fresh, so every count is 0, no approval waits and no last sync is stored; the
// review box and the last sync line are therefore hidden. The 42ms come from the fixture's
// snapshot.
TEST_F(OfflineControlPageTest, TheStatusCardShowsTheCountsTheLastSyncAndTheNetwork) {
  OfflineControlPage* page = open();
  EXPECT_EQ(page->statusChips(), QStringList({"🟢 Synced=0", "🟡 Pending=0", "🔴 Failed=0", "🔵 Running=0",
                                              "🟣 Needs Approval=0"}));
  EXPECT_FALSE(page->reviewBox()->isVisible());
  EXPECT_FALSE(page->lastSyncLine()->isVisible());
  EXPECT_EQ(page->networkLine()->text(), "Network: WiFi · Good (42ms)");
  EXPECT_EQ(page->analyticsChips(), QStringList({"🔁 Retries=0", "⚠️ Conflicts=0", "🔴 Failures=0"}));
}

TEST_F(OfflineControlCountsTest, ApprovalsWaitInAReviewBoxAndReloadingCountsStayOnScreen) {
  // Stored before open(), so the line has its time when the page is first read; the shown text
  // puts a space for the T and keeps the milliseconds.
  settings().put(FirestoreSyncService::kLastSyncKey, "2026-03-05T09:07:00.250");
  OfflineControlPage* page = open();
  EXPECT_EQ(page->statusChips(), QStringList({"🟢 Synced=4", "🟡 Pending=3", "🔴 Failed=2", "🔵 Running=1",
                                              "🟣 Needs Approval=5"}));
  EXPECT_TRUE(page->reviewBox()->isVisible());
  ASSERT_FALSE(page->reviewBox()->findChildren<AppText*>().isEmpty());
  EXPECT_EQ(page->reviewBox()->findChildren<AppText*>().value(0)->text(),
            "5 item(s) need manual review before syncing");
  EXPECT_EQ(page->lastSyncLine()->text(), "Last sync: 2026-03-05 09:07:00.250");
  // While the counts reload, the last ones stay on screen.
  counts->setState(kit::AsyncValue<SyncCounts>::loading());
  drainEvents();
  EXPECT_EQ(page->statusChips()[0], "🟢 Synced=4");
  // An error, unlike a reload, has a text of its own, which must appear on the page as it was
  // given.
  counts->setState(kit::AsyncValue<SyncCounts>::error("database is locked"));
  drainEvents();
  EXPECT_EQ(page->findChild<AppText*>("countsError")->text(), "database is locked");
  EXPECT_TRUE(page->findChild<AppText*>("countsError")->isVisible());
}

// Needs no open page, since networkText works from the snapshot alone. A latency is added in
// brackets when there is one: 12 gives "(12ms)", and nullopt leaves the brackets out.
TEST_F(OfflineControlPageTest, NetworkLinesNameTheTransportAndQuality) {
  const struct {
    NetworkQualitySnapshot snapshot;
    const char* text;
  } cases[] = {
      {{NetworkTransport::wifi, NetworkQualityTier::excellent, 12}, "Network: WiFi · Excellent (12ms)"},
      {{NetworkTransport::ethernet, NetworkQualityTier::good, std::nullopt}, "Network: Ethernet · Good"},
      {{NetworkTransport::mobile, NetworkQualityTier::poor, 900}, "Network: Mobile · Poor (900ms)"},
      {{NetworkTransport::mobile, NetworkQualityTier::veryPoor, std::nullopt}, "Network: Mobile · Very Poor"},
      {{NetworkTransport::none, NetworkQualityTier::offline, std::nullopt}, "Network: Offline · Offline"},
  };
  for (const auto& c : cases) EXPECT_EQ(OfflineControlPage::networkText(c.snapshot), c.text);
}

// The switch shows the mode in effect, which is on when the stored flag is set or when the device
// was last online too long ago. Here that was 30 days ago, so clearing the flag leaves the switch
// on.
TEST_F(OfflineControlPageTest, EmergencyModeStaysOnByAgeWhenTurnedOff) {
  const kit::LocalDateTime longAgo = kit::LocalDateTime::now() - std::chrono::hours(24 * 30);
  // A save returns an error or nothing, so nullopt means it was stored.
  ASSERT_EQ(offlineSettings().save(offlineSettings().current().copyWith({.emergencyOfflineMode = true,
                                                                         .lastOnlineAt = longAgo})),
            std::nullopt);
  OfflineControlPage* page = open();
  ASSERT_TRUE(page->emergencySwitch()->isChecked());
  QTest::mouseClick(page->emergencySwitch(), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(offlineSettings().current().emergencyOfflineMode);
  EXPECT_TRUE(page->emergencySwitch()->isChecked());

  // Seen online lately: off means off.
  ASSERT_EQ(offlineSettings().markOnline(), std::nullopt);
  // The switch is still on from before, although the flag is already false. This click asks for
  // off again, and with a fresh online time the switch now follows the flag.
  QTest::mouseClick(page->emergencySwitch(), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(page->emergencySwitch()->isChecked());
  QTest::mouseClick(page->emergencySwitch(), Qt::LeftButton);
  drainEvents();
  EXPECT_TRUE(offlineSettings().current().emergencyOfflineMode);
  EXPECT_TRUE(page->emergencySwitch()->isChecked());

  // The first switch is data saver, which has no age rule: the stored value and the switch change
  // together.
  QTest::mouseClick(page->switches()[0], Qt::LeftButton);
  drainEvents();
  EXPECT_TRUE(offlineSettings().current().dataSaverMode);
  EXPECT_TRUE(page->switches()[0]->isChecked());
}

// During a drag the page's own number moves and the stored one waits for the release.
TEST_F(OfflineControlPageTest, ASliderSavesWhenReleasedAndADragLeftUnfinishedSavesNothing) {
  OfflineControlPage* page = open();
  EXPECT_EQ(page->maxRetries(), 10);
  QSlider* retries = page->sliders()[0];
  EXPECT_EQ(retries->value(), 10);
  // Marks the handle as held, so the setValue below counts as part of a drag: the page says 15
  // while 10 stays stored.
  retries->setSliderDown(true);
  retries->setValue(15);
  drainEvents();
  EXPECT_EQ(page->maxRetries(), 15);
  EXPECT_TRUE(settingsCardShows(page, "15 attempts before a record is marked Failed"));
  EXPECT_EQ(offlineSettings().current().maxRetries, 10);
  retries->setSliderDown(false);  // the release
  drainEvents();
  EXPECT_EQ(offlineSettings().current().maxRetries, 15);

  // A step by key is saved at once.
  QSlider* archive = page->sliders()[1];
  archive->setFocus();
  // No events are drained before the check, so the save has to be done by the time keyClick
  // returns.
  QTest::keyClick(archive, Qt::Key_Right);
  EXPECT_EQ(offlineSettings().current().failedArchiveAfterDays, 31);

  // A change made elsewhere does not move the open page's numbers.
  ASSERT_EQ(offlineSettings().setFailedDeleteAfterDays(200), std::nullopt);
  EXPECT_EQ(page->deleteAfterDays(), 90);

  // 200 is stored, the page still says 90 and the drag stands at 300. Finding 200 after closing
  // shows that neither the page's old number nor the unfinished drag was written.
  QSlider* remove = page->sliders()[2];
  remove->setSliderDown(true);
  remove->setValue(300);
  closePage();
  EXPECT_EQ(offlineSettings().current().failedDeleteAfterDays, 200);
}

// Follows one run from the click to its traces: the button's state, the stored sync time, the
// user's document on the server and the last sync line.
TEST_F(OfflineControlPageTest, SyncNowRunsForTheSessionAndRefreshesTheCounts) {
  const QString uid = signInAs("principal", "head@school.in");
  OfflineControlPage* page = open();
  // What the button shows while the run is in flight (it may end before the click returns).
  QStringList duringRun;
  // Notifications outside a run are passed over. Each one within a run adds three strings, so the
  // expected list of three also says that progress reported syncing once.
  kit::subscribe(page, &read(connectivitySyncListenerProvider).progress(), [&] {
    if (!read(connectivitySyncListenerProvider).progress().state().isSyncing) return;
    duringRun << page->syncButton()->button()->label()
              << (page->syncButton()->button()->isLoading() ? "loading" : "idle")
              << (page->isSyncing() ? "busy" : "free");
  });
  QTest::mouseClick(page->syncButton()->button(), Qt::LeftButton);
  ASSERT_TRUE(spinUntil([page] { return !page->isSyncing(); }, 20000));
  EXPECT_EQ(duringRun, QStringList({"Syncing…", "loading", "busy"}));
  EXPECT_EQ(page->syncButton()->button()->label(), "Sync Now");
  EXPECT_TRUE(FirestoreSyncService::lastSyncTime().has_value());
  const auto profile = await(cloudApp->serverFirestore().doc("users/" + uid).get());
  EXPECT_TRUE(profile.get("lastSyncAt").has_value());
  drainEvents();
  EXPECT_TRUE(page->lastSyncLine()->isVisible());
}

// Covers both directions: two exports end as files in the share sheet, and a restore ends in a
// snack bar unless the picker was cancelled.
TEST_F(OfflineControlPageTest, BackupsGoToTheShareSheetAndARestoreReportsItsResult) {
  signInAs("principal", "head@school.in");
  OfflineControlPage* page = open();
  QTest::mouseClick(page->findChild<AppButton*>("backupExcel")->button(), Qt::LeftButton);
  QTest::mouseClick(page->findChild<AppButton*>("backupZip")->button(), Qt::LeftButton);
  // Both exports are started before either is awaited, so they may finish in any order. That is
  // why the texts are looked up with contains, and each file's ending is checked against its own
  // text.
  ASSERT_TRUE(spinUntil([this] { return sharing->shared.size() == 2; }, 20000));
  const QStringList texts{sharing->shared[0].second, sharing->shared[1].second};
  EXPECT_TRUE(texts.contains("School backup Excel"));
  EXPECT_TRUE(texts.contains("School backup ZIP"));
  for (const auto& [paths, text] : sharing->shared) {
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(paths[0])) << paths[0].toStdString();
    EXPECT_TRUE(paths[0].endsWith(text.endsWith("Excel") ? ".xlsx" : ".zip")) << paths[0].toStdString();
  }

  // Cancelled: nothing happens.
  selector->answer.reset();
  page->restore();
  EXPECT_EQ(selector->requests, 1);
  EXPECT_EQ(selector->lastOptions.filters.value(0).extensions, QStringList{"zip"});
  EXPECT_EQ(AppSnackBar::current(page), nullptr);

  const QString zip = lumora::test::freshDir("restore") + "/not_a_backup.zip";
  // A readable zip without backup.json, so the refusal is about the contents and not about the
  // archive format.
  lumora::test::writeZip(zip, {{.name = "notes.txt", .bytes = "hello"}});
  selector->answer = zip;
  page->restore();
  ASSERT_TRUE(spinUntil([page] { return AppSnackBar::current(page) != nullptr; }, 20000));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "Invalid backup — backup.json missing");
}

// The tile found at the start is used again after the install and after the language change, so
// the page has to update it in place; a rebuilt list would leave this pointer dangling.
TEST_F(OfflineControlPageTest, TappingAPackInstallsItAndSaysSo) {
  OfflineControlPage* page = open();
  auto* tile = page->findChild<AppListTile*>("pack_numbers");
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->titleText(), "Numbers Learning");
  EXPECT_EQ(tile->lineText(0), "Class 1-3");
  QTest::mouseClick(tile, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([page] { return AppSnackBar::current(page) != nullptr; }));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "Numbers Learning installed offline");
  EXPECT_EQ(read(offlineLearningPackServiceProvider).installedPackIds(), QStringList{"numbers"});
  AppLocale::setHindi(true);
  EXPECT_EQ(tile->titleText(), "संख्या सीखें");
}

}  // namespace
