// Pictures of the annual report page and of the four tabs of the NGO administration screen, in both
// languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../ngo_ecosystem_fixture.h"

#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"
#include "kit/router.h"
#include "shared/widgets/common_primary_button.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTabBar>
#include <QTest>

namespace {

using namespace ngo_ecosystem_test;

// SetUp signs in an administrator and stores donations, expenses, posts, audit records and a
// backup record before any page exists, so that the pages have lists to show. Each test then opens
// its page afresh for every combination of language and size, waits until the stored data has
// arrived, and takes the picture. The waits count on the number of records stored in SetUp, so the
// two must be changed together.
class NgoEcosystemScreens : public NgoEcosystemTest {
 protected:
  void SetUp() override {
    NgoEcosystemTest::SetUp();
    // The skip comes after the base SetUp because TearDown runs for a skipped test too and needs
    // the fixture complete.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    signInNgo();
    // Sums, posts and the backup are dated in the running year, whenever the test runs; only the
    // audit records have a fixed year.
    const int year = kit::LocalDateTime::now().year();
    put("donations", {{"amount", 185000}, {"schoolId", "s1"}, {"donatedAt", at(year, 1, 10)}});
    put("donations", {{"amount", 42500.5}, {"schoolId", "s2"}, {"donatedAt", at(year, 2, 10)}});
    put("utilization", {{"amount", 64000},
                        {"projectName", "Smart Classroom Kavrali"},
                        {"schoolId", "s1"},
                        {"expenseDate", at(year, 3, 1)}});
    put("utilization",
        {{"amount", 18500}, {"projectName", "पुस्तकालय मोरवाशी"}, {"expenseDate", at(year, 4, 1)}});
    put("csr_donations", {{"amount", 50000}, {"donatedAt", at(year, 5, 1)}});
    for (int i = 0; i < 6; ++i) put("scholarships", {{"amount", 5000}});
    // Platform and status stay at their defaults here, while the second draft sets both, so the
    // tab shows two different kinds of row.
    SocialPostDraft waiting;
    waiting.content =
        "Tree plantation drive at Sindola this Sunday — 300 saplings planted by students and "
        "volunteers of Govt. Sr. Sec. School Morvashi. Join us next month!";
    waiting.createdAt = kit::LocalDateTime(year, 6, 2, 10);
    put("social_posts", waiting.toFirestore());
    SocialPostDraft approved;
    approved.content = "स्मार्ट कक्षा का उद्घाटन";
    approved.platform = SocialPlatform::instagram;
    approved.status = SocialPostStatus::approved;
    approved.createdAt = kit::LocalDateTime(year, 6, 1, 10);
    put("social_posts", approved.toFirestore());
    // As the audit log writes them for an administrator of the NGO.
    const auto logged = [this](const char* action, const char* type, const char* id, int minute) {
      // The time is turned into UTC microseconds, which is what the timestamp is built from; the
      // minute alone sets the two records apart in time.
      const cloud::Map record{{"actorUid", "a1"},
                              {"actorName", "Nidhi Sharma"},
                              {"ngoId", "ngo_001"},
                              {"action", action},
                              {"entityType", type},
                              {"entityId", id},
                              {"createdAt", cloud::Timestamp::fromMicros(
                                                kit::LocalDateTime(2026, 6, 2, 9, minute).toUtcMicros())}};
      // Awaited, so the record is in the store before a page starts to read.
      await(db().collection("audit_logs").add(record));
    };
    logged("donation_recorded", "donation", "DON-2026-000041", 30);
    logged("utilization_added", "expense", "u17", 10);
    await(db().collection("backup_logs")
              .add({{"ngoId", "ngo_001"},
                    {"status", "completed"},
                    {"recordCount", 1240},
                    {"completedAt",
                     cloud::Timestamp::fromMicros(kit::LocalDateTime(year, 6, 3, 2).toUtcMicros())}}));
  }
  void TearDown() override {
    // The page was built on the fixture's container, so its window has to go before the base class
    // takes the fixture down.
    shown.close();
    NgoEcosystemTest::TearDown();
  }
  RoutedWindow shown;
};

TEST_F(NgoEcosystemScreens, TheAnnualReportPage) {
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<AnnualTransparencyReportPage*>(shown.open(
        "/annual_report",
        [this](const kit::RouterState&) { return new AnnualTransparencyReportPage(*container); },
        shot.windowSize()));
    // The cast gives null if the window holds another page. ASSERT leaves only this lambda, not
    // the whole test.
    ASSERT_TRUE(page);
    // Without this wait the picture could show the progress indicator in place of the report.
    ASSERT_TRUE(spinUntil([page] { return !page->showsProgress(); }));
    takeScreenShot(*shown.window(), "ngo_ecosystem/annual_report", shot);
  });
}

TEST_F(NgoEcosystemScreens, EveryTabOfTheAdministrationScreen) {
  // The names stand in the order of the tabs, as the loop below uses one index for both; "ai" is
  // therefore tab 2.
  const QStringList names{"social", "compliance", "ai", "backup"};
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<NgoAdminEcosystemPage*>(shown.open(
        "/ngo_admin", [this](const kit::RouterState&) { return new NgoAdminEcosystemPage(*container); },
        shot.windowSize()));
    ASSERT_TRUE(page);
    // Two posts, two audit records and the backup are what SetUp stored; all the lists are awaited
    // here, since the loop below does not wait between tabs.
    ASSERT_TRUE(spinUntil([page] {
      return page->postRows().size() == 2 && page->auditRows().size() == 2 && !page->backupRows().isEmpty();
    }));
    // The button can be clicked only while its tab is in front. The insight appears after a run,
    // so it is made before the loop and is there when tab 2 is pictured.
    page->tabs()->setCurrentIndex(2);
    QTest::mouseClick(page->runAiButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([page] { return page->insight().has_value(); }));
    for (int i = 0; i < names.size(); ++i) {
      page->tabs()->setCurrentIndex(i);
      takeScreenShot(*shown.window(), "ngo_ecosystem/admin_" + names[i], shot);
    }
  });
}

}  // namespace
