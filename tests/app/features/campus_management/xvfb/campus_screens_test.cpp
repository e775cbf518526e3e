// Pictures of the document vault (an expiring entry among others, the opened entry), of lost and found
// (the board, the suggestions) and of the campus office screens (the hub, the canteen, CSR projects, the
// alert board, backups, the audit trail alone and in the console) in both languages at 1280x720 and on the
// smart board's 1920x1080, for a person to look at; each is checked for cut text too.
#include "../campus_pages_fixture.h"

#include "core/routing/presentation/app_router.h"
#include "features/campus_management/presentation/audit_trail_page.h"
#include "features/campus_management/presentation/campus_hub_page.h"
#include "features/campus_management/presentation/canteen_management_page.h"
#include "features/campus_management/presentation/csr_campus_page.h"
#include "features/campus_management/presentation/disaster_recovery_page.h"
#include "features/campus_management/presentation/smart_alerts_page.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>

namespace {

using namespace campus_test;
using namespace std::chrono_literals;

// Its tests are reported as skipped under Qt's offscreen platform and otherwise behave like those
// of the shared campus fixture.
class CampusScreens : public CampusPagesTest {
 protected:
  void SetUp() override {
    CampusPagesTest::SetUp();
    // GTEST_SKIP in SetUp keeps the test body from running, but TearDown still runs. The base
    // SetUp therefore goes first, so that TearDown meets a complete fixture.
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

// Entry a expires in 10 days and entry b in 300, both counted from the current time, so the
// distance to expiry is the same on whichever day the test runs. The upload times differ by an
// hour, which leaves no tie between the two.
TEST_F(CampusScreens, VaultPictures) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  // Encrypted through the app's own provider, since the entries store it in encryptedPath; both
  // share the one result.
  const QString sealed = await(read(campusDocumentCryptoProvider).encryptText("Document content for Audit Report"));
  put("schools/s1/document_vault/a", VaultDocument{.schoolId = "s1", .category = VaultDocCategory::auditReport,
                                                   .title = "Audit Report", .encryptedPath = sealed,
                                                   .expiryDate = now + 10 * 24h, .uploadedAt = now}
                                         .toFirestore());
  put("schools/s1/document_vault/b",
      VaultDocument{.schoolId = "s1", .category = VaultDocCategory::teacherQualification,
                    .title = "Qualification Certificate", .encryptedPath = sealed, .expiryDate = now + 300 * 24h,
                    .uploadedAt = now - 1h}
          .toFirestore());
  signIn();
  // An ASSERT inside this lambda returns from the lambda only: it ends the current shot, not the
  // test function around it.
  forEachScreenShot([&](const ScreenShot& shot) {
    DocumentVaultPage* page = openVault(shot.windowSize());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->categoryBox()->choose(nameOf(VaultDocCategory::teacherQualification)));
    takeScreenShot(*window, "document_vault", shot);
    ASSERT_TRUE(page->download(0));
    // The dialog may appear some time after download returns, so the test spins until it can be
    // found by name.
    ASSERT_TRUE(spinUntil([] { return openDialog("vaultDocument") != nullptr; }));
    takeScreenShot(*openDialog("vaultDocument"), "document_vault_dialog", shot);
    // Without this the next shot could find the old dialog and photograph it in the wrong language
    // or size.
    deleteOpenDialogs();
  });
}

// The four reports are a minute apart, from "lost" at now to "scored" three minutes earlier, so an
// order by time has no ties. That matters because showMatches(0) below picks a report by its
// position alone.
TEST_F(CampusScreens, LostFoundPictures) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
  put("schools/s1/lost_found/cap",
      LostFoundItem{.schoolId = "s1", .isLostReport = false, .title = "blue cap", .reporterName = "Ravi Kumar",
                    .reportedAt = now - 1min}
          .toFirestore());
  put("schools/s1/lost_found/bottle",
      LostFoundItem{.schoolId = "s1", .isLostReport = false, .title = "water bottle",
                    .description = "steel near the lab", .reporterName = "Meena Sharma", .reportedAt = now - 2min}
          .toFirestore());
  // The only one of the four with a stored aiMatchScore, so the board is pictured with both scored
  // and unscored reports.
  put("schools/s1/lost_found/scored",
      LostFoundItem{.schoolId = "s1", .isLostReport = true, .title = "Maths notebook", .reporterName = "Kiran",
                    .aiMatchScore = 0.666, .reportedAt = now - 3min}
          .toFirestore());
  // Its title shares "water bottle" with one found item and "blue" with the other, so both found
  // items have words in common with it.
  put("schools/s1/lost_found/lost",
      LostFoundItem{.schoolId = "s1", .isLostReport = true, .title = "blue water bottle", .reporterName = "Asha",
                    .reportedAt = now}
          .toFirestore());
  signIn("teacher");
  forEachScreenShot([&](const ScreenShot& shot) {
    LostFoundPage* page = openLostFound(shot.windowSize());
    ASSERT_NE(page, nullptr);
    // Checked once, without spinning, so openLostFound must not return before the board is filled.
    ASSERT_EQ(page->shownReports().size(), 4);
    takeScreenShot(*window, "lost_found", shot);
    ASSERT_TRUE(page->showMatches(0));
    ASSERT_TRUE(spinUntil([] { return openDialog("lostFoundSuggestions") != nullptr; }));
    takeScreenShot(*openDialog("lostFoundSuggestions"), "lost_found_suggestions", shot);
    deleteOpenDialogs();
  });
}

// Fixed times, a whole number of minutes after a constant base, keep the stored dates equal from
// run to run. A minute is 60,000,000 microseconds, so shotAt(2) lies 120,000,000 after the base.
// The LL suffix matters: in 32-bit int the product would overflow from 36 minutes on.
cloud::Timestamp shotAt(int minutes) {
  return cloud::Timestamp::fromMicros(1'772'000'000'000'000LL + minutes * 60'000'000LL);
}

TEST_F(CampusScreens, HubAndCanteenPictures) {
  // The wallet and the purchases below must name the same student, student_demo, to belong
  // together.
  put("schools/s1/canteen_wallets/student_demo", {{"schoolId", "s1"}, {"studentId", "student_demo"}, {"balance", 85.0}});
  // Gives t0, a Samosa for 10 on 5 March, then t1 and t2, a Tea for 5 on 6 and 7 March.
  for (int i = 0; i < 3; ++i) {
    put(QString("schools/s1/canteen_transactions/t%1").arg(i),
        CanteenTransaction{.schoolId = "s1", .studentId = "student_demo", .studentName = "Aarav Sharma",
                           .itemName = i == 0 ? "Samosa" : "Tea", .amount = i == 0 ? 10.0 : 5.0,
                           .purchasedAt = kit::LocalDateTime(2026, 3, 5 + i, 10, 0)}
            .toFirestore());
  }
  signIn();
  forEachScreenShot([&](const ScreenShot& shot) {
    // The cast gives null when the route opens another kind of page, so this line also checks the
    // route.
    ASSERT_NE(qobject_cast<CampusHubPage*>(open("/campus", shot.windowSize())), nullptr);
    takeScreenShot(*window, "campus_hub", shot);
    auto* page = qobject_cast<CanteenManagementPage*>(open("/canteen", shot.windowSize()));
    ASSERT_NE(page, nullptr);
    // This test stores the three purchases but no menu, so the four menu items come from
    // elsewhere.
    ASSERT_TRUE(spinUntil([&] { return page->shownMenu().size() == 4 && page->shownPurchases().size() == 3; }));
    // The balance is awaited apart from the lists, as it may arrive later. The stored 85.0 must
    // read as ₹85 without decimals, and the same English text is expected in every shot.
    ASSERT_TRUE(spinUntil([&] { return page->balanceLine() == "Wallet Balance: ₹85"; }));
    takeScreenShot(*window, "canteen", shot);
  });
}

// Runs as two sessions: a super admin for the projects and backups, then a principal of s1 for the
// alerts. All data is stored before the first sign-in.
TEST_F(CampusScreens, CsrAlertsAndBackupPictures) {
  // p1 has used 120,000 of 500,000, which is 24 percent, and p2 all of its 250,000, so a partly
  // and a fully spent project are pictured.
  put("ngos/ngo_001/csr_projects/p1", CsrProject{.companyName = "Tata Steel", .contactPerson = "R. Iyer",
                                                 .projectName = "Smart Classrooms", .allocatedAmount = 500000,
                                                 .utilizedAmount = 120000}
                                          .toFirestore());
  put("ngos/ngo_001/csr_projects/p2", CsrProject{.companyName = "Infosys Foundation", .contactPerson = "S. Rao",
                                                 .projectName = "General CSR", .allocatedAmount = 250000,
                                                 .utilizedAmount = 250000}
                                          .toFirestore());
  put("schools/s1/campus_alerts/a1", {{"schoolId", "s1"}, {"type", "cctvOffline"}, {"title", "Camera 3 offline"},
                                      {"message", "Gate camera stopped sending video"},
                                      {"channels", cloud::Array{cloud::Value("push"), cloud::Value("sms")}},
                                      {"isResolved", false}, {"createdAt", shotAt(2)}});
  // Unlike a1, this alert is resolved and has no channels field, so the list must also cope with
  // that field being absent.
  put("schools/s1/campus_alerts/a2", {{"schoolId", "s1"}, {"type", "backupFailure"}, {"title", "Backup failed"},
                                      {"message", "Nightly backup did not finish"}, {"isResolved", true},
                                      {"createdAt", shotAt(1)}});
  put("school_backups/b1", {{"schoolId", "s1"}, {"type", "full"}, {"status", "completed"}, {"recordCount", 1843},
                            {"completedAt", shotAt(3)}, {"canRestore", true}});
  // Leaves out type and status and cannot be restored, the counterpart to the complete record b1.
  put("school_backups/b2", {{"schoolId", "s1"}, {"completedAt", shotAt(2)}, {"canRestore", false}, {"recordCount", 12}});
  signInWith("superAdmin", "");
  // The super admin signs in with an empty school id, so s1 has to be chosen before the pages are
  // opened.
  chooseSchool("s1");
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* csr = qobject_cast<CsrCampusPage*>(open("/csr_campus", shot.windowSize()));
    ASSERT_NE(csr, nullptr);
    ASSERT_TRUE(spinUntil([&] { return csr->shownProjects().size() == 2; }));
    takeScreenShot(*window, "csr_campus", shot);
    auto* recovery = qobject_cast<DisasterRecoveryPage*>(open("/disaster_recovery", shot.windowSize()));
    ASSERT_NE(recovery, nullptr);
    ASSERT_TRUE(spinUntil([&] { return recovery->shownRecords().size() == 2; }));
    takeScreenShot(*window, "disaster_recovery", shot);
  });
  // Ends the super admin's session so that the alert board is pictured as a principal sees it.
  await(read(authSessionProvider).signOut());
  signInWith("principal", "s1");
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* alerts = qobject_cast<SmartAlertsPage*>(open("/smart_alerts", shot.windowSize()));
    ASSERT_NE(alerts, nullptr);
    ASSERT_TRUE(spinUntil([&] { return alerts->shownAlerts().size() == 2; }));
    takeScreenShot(*window, "smart_alerts", shot);
  });
}

TEST_F(CampusScreens, AuditTrailPictures) {
  await(db().collection("audit_logs").add({{"actorName", "Meena Rao"}, {"action", "user_approved"},
                                           {"entityType", "user"}, {"schoolId", "s1"},
                                           {"deviceInfo", "Smart board, Room 4"}, {"ipAddress", "10.0.0.7"},
                                           {"createdAt", shotAt(1)}}));
  // Has no deviceInfo or ipAddress, so the trail shows a sparse entry beside a full one.
  await(db().collection("audit_logs").add(
      {{"actorName", "Ravi Kumar"}, {"action", "fee_updated"}, {"entityType", "fee"}, {"schoolId", "s1"},
       {"createdAt", shotAt(0)}}));
  // The principal gets the trail on its own route, the super admin the one inside the security
  // console; the trace names the role in a failure.
  for (const char* role : {"principal", "superAdmin"}) {
    SCOPED_TRACE(role);
    // The window shows the router's view, so it is dropped first. Both go before the sign-out, so
    // that no page of the previous role is alive while the session changes.
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
    const bool console = QString(role) == "superAdmin";
    signInWith(role, console ? "" : "s1");
    forEachScreenShot([&](const ScreenShot& shot) {
      window.reset();
      router.reset();
      // Each shot gets a new router, with animations off so that no picture catches a page halfway
      // through a transition.
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), shot.windowSize().width(), shot.windowSize().height());
      router->go(console ? "/admin/security/audit" : "/audit_trail");
      drainEvents(10);
      // Searches the whole widget tree, so the page is found whether it stands alone or is nested
      // in the console. It is looked up only once, hence the events drained just before.
      auto* page = router->view()->findChild<AuditTrailPage*>();
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(spinUntil([&] { return page->shownEntries().size() == 2; }));
      takeScreenShot(*window, console ? "audit_trail_console" : "audit_trail", shot);
    });
  }
}

}  // namespace
