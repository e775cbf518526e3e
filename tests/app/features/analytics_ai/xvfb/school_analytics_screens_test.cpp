// Pictures of the analytics screen (a summary with its insights, subjects and weak areas; no data) in both
// languages at 1280x720 and on the smart board's 1920x1080, for a person to look at (set
// LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../analytics_fixture.h"

#include "core/auth/session/auth_session_notifier.h"
#include "features/analytics_ai/presentation/school_analytics_page.h"
#include "kit/router.h"

#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace analytics_test;

class SchoolAnalyticsScreens : public AnalyticsDevice {
 protected:
  void SetUp() override {
    AnalyticsDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    addAccount("asha@s1.in", "secret1", "principal", "s1");
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("asha@s1.in", "secret1")), std::nullopt);
  }
  void TearDown() override {
    shown.close();
    AnalyticsDevice::TearDown();
  }
  void picture(const QString& name, int loads = 1) {
    forEachScreenShot([&](const ScreenShot& shot) {
      auto* page = qobject_cast<SchoolAnalyticsPage*>(shown.open(
          "/analytics", [this](const kit::RouterState&) { return new SchoolAnalyticsPage(*container); },
          shot.windowSize()));
      ASSERT_TRUE(page);
      ASSERT_TRUE(spinUntil([page, loads] { return page->completedLoads() >= loads; }));
      takeScreenShot(*shown.window(), "analytics_ai/" + name, shot);
    });
  }

  RoutedWindow shown;
};

TEST_F(SchoolAnalyticsScreens, NoDataAndASummary) {
  addExam("bad", cloud::Map{{"subject", "Maths"}}, {cloud::Value("x")});
  picture("no_data");

  await(db().doc("schools/s1/exams/bad").remove());
  addStudents(6);
  putDayMap("Class_8", 30, 20);
  putDayMap("Class_9", 25, 21);
  for (const auto& [subject, percent] : std::vector<std::pair<QString, double>>{{"Mathematics", 38.4},
                                                                                {"हिंदी", 47},
                                                                                {"Science", 59.6},
                                                                                {"English", 72},
                                                                                {"Social Science", 81.5}}) {
    addSubjectAt(subject, percent);
  }
  picture("summary");
}

}  // namespace
