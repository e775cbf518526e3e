// Pictures of the document vault (an expiring entry among others, the opened entry) and of lost and found
// (the board, the suggestions) in both languages at 1280x720 and on the smart board's 1920x1080, for a
// person to look at; each is checked for cut text too.
#include "../campus_pages_fixture.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <chrono>

namespace {

using namespace campus_test;
using namespace std::chrono_literals;

class CampusScreens : public CampusPagesTest {
 protected:
  void SetUp() override {
    CampusPagesTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

TEST_F(CampusScreens, VaultPictures) {
  const kit::LocalDateTime now = kit::LocalDateTime::now();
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
  forEachScreenShot([&](const ScreenShot& shot) {
    DocumentVaultPage* page = openVault(shot.windowSize());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->categoryBox()->choose(nameOf(VaultDocCategory::teacherQualification)));
    takeScreenShot(*window, "document_vault", shot);
    ASSERT_TRUE(page->download(0));
    ASSERT_TRUE(spinUntil([] { return openDialog("vaultDocument") != nullptr; }));
    takeScreenShot(*openDialog("vaultDocument"), "document_vault_dialog", shot);
    deleteOpenDialogs();
  });
}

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
  put("schools/s1/lost_found/scored",
      LostFoundItem{.schoolId = "s1", .isLostReport = true, .title = "Maths notebook", .reporterName = "Kiran",
                    .aiMatchScore = 0.666, .reportedAt = now - 3min}
          .toFirestore());
  put("schools/s1/lost_found/lost",
      LostFoundItem{.schoolId = "s1", .isLostReport = true, .title = "blue water bottle", .reporterName = "Asha",
                    .reportedAt = now}
          .toFirestore());
  signIn("teacher");
  forEachScreenShot([&](const ScreenShot& shot) {
    LostFoundPage* page = openLostFound(shot.windowSize());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->shownReports().size(), 4);
    takeScreenShot(*window, "lost_found", shot);
    ASSERT_TRUE(page->showMatches(0));
    ASSERT_TRUE(spinUntil([] { return openDialog("lostFoundSuggestions") != nullptr; }));
    takeScreenShot(*openDialog("lostFoundSuggestions"), "lost_found_suggestions", shot);
    deleteOpenDialogs();
  });
}

}  // namespace
