// Pictures of both tabs of the template management page in both languages at 1280x720 and on the smart
// board's 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked
// for cut text too.
#include "../template_management_fixture.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

using namespace template_management_test;

namespace {

class TemplateManagementPictures : public TemplateManagementPageTest {
 protected:
  void SetUp() override {
    TemplateManagementPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

}  // namespace

TEST_F(TemplateManagementPictures, BothTabs) {
  signInAccount("office@kpw.example.org", "superAdmin", "s1");
  putTemplate("fee", DocumentTemplateType::feeReceipt, "Fee slip");
  putTemplate("card", DocumentTemplateType::studentIdCardFront, "Student card");
  forEachScreenShot([&](const ScreenShot& shot) {
    TemplateManagementPage* page = open(std::nullopt, shot.windowSize());
    ASSERT_TRUE(page);
    spinUntil([page] { return page->shownTemplateIds().size() == 2; });
    takeScreenShot(*routed.window(), "templates/management_templates", shot);
    page->showTab(1);
    spinUntil([page] { return shows(page, "brandingTile_school_logo"); });
    drainEvents(100);
    takeScreenShot(*routed.window(), "templates/management_branding", shot);
  });
}
