// The analytics screen: its loading, no-data and summary views, a refresh that gives up after 12 seconds
// keeping what was shown, and the colours and figures of the summary.
#include "analytics_fixture.h"

#include "core/auth/session/auth_session_notifier.h"
#include "features/analytics_ai/presentation/school_analytics_page.h"
#include "kit/clock.h"

#include "support/window_util.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace analytics_test;

// Each test stores its school data first, opens the page on the device's container, and then waits
// on the page's count of completed loads. The summary comes from the service itself, with only the
// model answered by the loopback server.
class SchoolAnalyticsPageTest : public AnalyticsDevice {
 protected:
  void SetUp() override {
    AnalyticsDevice::SetUp();
    // The effective school of a principal is their own.
    addAccount("asha@s1.in", "secret1", "principal", "s1");
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("asha@s1.in", "secret1")), std::nullopt);
  }
  // The page was built on the container, so the window goes first, and pending events run while
  // the device still stands.
  void TearDown() override {
    window.reset();
    drainEvents();
    AnalyticsDevice::TearDown();
  }
  // The returned pointer is good only while the window is held; a second call replaces that
  // window.
  SchoolAnalyticsPage* open() {
    auto* page = new SchoolAnalyticsPage(*container);
    window = showInWindow(page, 1280, 720);
    return page;
  }
  // Failed and timed-out loads count as completed too. The number is a total since the page was
  // opened, so the wait after one refresh is for 2.
  static bool settled(SchoolAnalyticsPage* page, int loads) {
    return spinUntil([page, loads] { return page->completedLoads() >= loads; });
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(SchoolAnalyticsPageTest, AFailedFirstLoadShowsNoDataAndRefreshLoadsAgain) {
  // A mark stored as text makes the summary throw, so this first load ends without one.
  addExam("e1", cloud::Map{{"subject", "Maths"}}, {cloud::Value("not a number")});
  SchoolAnalyticsPage* page = open();
  ASSERT_TRUE(settled(page, 1));
  EXPECT_TRUE(page->showsNoData());
  EXPECT_FALSE(page->summary());

  await(db().doc("schools/s1/exams/e1").remove());
  useKey();
  // Holding the answer keeps the refresh under way long enough to look at the progress view. The
  // open stream below shows that the request has reached the model.
  holdAnswers("[{\"title\":\"Fresh\"}]");
  page->refreshButton()->click();
  ASSERT_TRUE(spinUntil([this] { return model.openStreams() == 1; }));
  EXPECT_TRUE(page->showsProgress());
  ASSERT_TRUE(model.releasePart());
  ASSERT_TRUE(settled(page, 2));
  EXPECT_FALSE(page->showsNoData());
  ASSERT_TRUE(page->summary());
  EXPECT_EQ(page->figure("Subjects"), "0");
  ASSERT_EQ(page->insightCards().size(), 1);
  EXPECT_EQ(page->insightCards()[0].title, "Fresh / अंतर्दृष्टि");
}

TEST_F(SchoolAnalyticsPageTest, ARefreshPastTwelveSecondsKeepsTheEarlierSummary) {
  std::optional<kit::ScopedFakeClock> clock;
  clock.emplace();
  addStudents(4);
  SchoolAnalyticsPage* page = open();
  ASSERT_TRUE(settled(page, 1));
  ASSERT_TRUE(page->summary());
  // This is a copy, so the comparisons below do not depend on what the page holds later.
  const SchoolAnalyticsSummary first = *page->summary();

  // The model holds its answer back until the test lets it go.
  useKey();
  holdAnswers("[{\"title\":\"Late\"}]");
  // This rewrites st1 to st4 and adds five more, so a refresh that got through would show 9
  // students instead of 4.
  addStudents(9);
  page->refreshButton()->click();
  ASSERT_TRUE(spinUntil([this] { return model.openStreams() == 1; }));
  EXPECT_TRUE(page->showsProgress());
  // The limit is met to the millisecond: at 11,999 ms the refresh still runs, and one more makes
  // 12,000 and ends it.
  clock->clock.advance(std::chrono::milliseconds(11'999));
  drainEvents();
  EXPECT_TRUE(page->showsProgress());
  clock->clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(settled(page, 2));
  EXPECT_EQ(page->summary(), first);
  EXPECT_EQ(page->figure("Students"), "4");
  EXPECT_FALSE(page->showsProgress());

  // The summary given up on still ends, and changes nothing.
  ASSERT_TRUE(model.releasePart());
  ASSERT_TRUE(spinUntil([this] { return model.openStreams() == 0; }));
  // A late answer needs events to reach the page, so these run before the summary is compared once
  // more.
  drainEvents(20);
  EXPECT_EQ(page->summary(), first);
}

TEST_F(SchoolAnalyticsPageTest, FiguresAndColoursFollowTheirThresholds) {
  putDayMap("Class_8", 1000, 999);
  useKey();
  model.setHandler([](const HttpRequestRecord&) {
    return modelAnswer(
        "[{\"title\":\"Calm\",\"severity\":0.6},{\"title\":\"Serious\",\"category\":\"attendance\","
        "\"severity\":0.61}]");
  });
  SchoolAnalyticsPage* page = open();
  ASSERT_TRUE(settled(page, 1));
  // 999 of 1000 is 99.9 %, and the card cuts it down to 99% rather than rounding to a full 100%.
  EXPECT_EQ(page->figure("Attendance"), "99%");
  ASSERT_EQ(page->insightCards().size(), 2);
  EXPECT_EQ(page->insightCards()[0].title, "Calm / अंतर्दृष्टि");
  // A severity of 0.6 still has the success ink; 0.61 is already past the limit and turns to
  // danger.
  EXPECT_EQ(page->insightCards()[0].ink, AppColors::success);
  EXPECT_EQ(page->insightCards()[1].ink, AppColors::danger);
  EXPECT_EQ(page->weakAreaTexts(), QStringList{"No weak areas detected."});

  // The two marks lie on either side of 60. 59.6 is shown as 60% yet keeps the warning ink,
  // because the colour follows the unrounded value, while exactly 60 gets success. Their average
  // of 59.8 also shows as 60%.
  addExam("e1", cloud::Map{{"subject", "Science"}}, {cloud::Value(59.6)});
  addExam("e2", cloud::Map{{"subject", "Hindi"}}, {cloud::Value(60)});
  page->refreshButton()->click();
  ASSERT_TRUE(settled(page, 2));
  ASSERT_EQ(page->subjectRows().size(), 2);
  const SchoolAnalyticsPage::SubjectRow& science = page->subjectRows()[0];
  EXPECT_EQ(science.subject, "Science");
  EXPECT_EQ(science.figure, "60%");
  EXPECT_EQ(science.ink, AppColors::warning);
  EXPECT_DOUBLE_EQ(science.fraction, 0.596);
  EXPECT_EQ(page->subjectRows()[1].ink, AppColors::success);
  EXPECT_EQ(page->figure("Avg Score"), "60%");
  // Neither subject is below 50, so the weakest one is listed alone.
  EXPECT_EQ(page->weakAreaTexts(), QStringList{"Science — 60%"});
}

}  // namespace
