// Empty-period sessions: the six sessions and their activities, the grid and an open session beside the
// AI teacher, which the screen puts into free learning.
#include "empty_period_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace empty_period_test;

}  // namespace

TEST(EmptyPeriodSessions, SixSessionsOfFiveActivitiesEachInTheirOwnColour) {
  QStringList labels;
  // A set drops repeats, so the size of 6 checked after the loop holds only if no two sessions
  // share an accent colour.
  QSet<QRgb> accents;
  for (const EmptyPeriodSessionInfo& info : EmptyPeriod::sessions()) {
    labels << info.label;
    accents.insert(info.accent);
    EXPECT_EQ(info.activities.size(), 5) << info.label.toStdString();
  }
  // Comparing whole lists fixes the order of the sessions as well as their names, so reordering
  // them fails here too.
  EXPECT_EQ(labels, (QStringList{"GK Session", "Spoken English", "Science Discovery", "Maths Practice",
                                 "Environment", "Career Guidance"}));
  EXPECT_EQ(accents.size(), 6);
  EXPECT_EQ(EmptyPeriod::info(EmptyPeriodSession::gk).activities[1],
            "📚 Ask AI: \"Tell me 5 interesting facts about India.\"");
  EXPECT_EQ(EmptyPeriod::info(EmptyPeriodSession::environment).hindiLabel, "पर्यावरण जागरूकता");
}

TEST_F(EmptyPeriodPageTest, OpeningTheScreenSwitchesTheAiTeacherToFreeLearning) {
  // openEmptyPeriod has already waited for the AI teacher to change mode, which happens after the
  // first frame, so the mode can be read straight away.
  EmptyPeriodPage* page = openEmptyPeriod();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->openSession(), std::nullopt);
  EXPECT_EQ(read(aiTeacherProvider).state().mode, AITeacherMode::freeLearning);
  // Leaving does not switch it back.
  router->go("/settings");
  // The page has time to close before the second look at the mode; a reset done on leaving would
  // show up here.
  drainEvents(10);
  EXPECT_EQ(read(aiTeacherProvider).state().mode, AITeacherMode::freeLearning);
}

TEST_F(EmptyPeriodPageTest, ACardOpensItsSessionBesideTheChatAndSessionsGoesBackToTheGrid) {
  EmptyPeriodPage* page = openEmptyPeriod();
  EXPECT_FALSE(sessionsAction(page)->isVisible());
  EXPECT_EQ(page->findChild<AITeacherPanel*>(), nullptr);

  // Cards are found by object name, which ends in the session's English label; changing that label
  // breaks this lookup.
  auto* maths = page->findChild<QAbstractButton*>("emptyPeriodSession:Maths Practice");
  ASSERT_NE(maths, nullptr);
  QTest::mouseClick(maths, Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(page->openSession(), EmptyPeriodSession::maths);
  EXPECT_TRUE(sessionsAction(page)->isVisible());
  // The helper puts an empty string where an activity's text is not found, so a missing first or
  // last row fails the comparison instead of crashing.
  const QStringList shown = activities(page);
  EXPECT_EQ(shown.first(), "🔢 Multiplication tables 12–20 practice.");
  EXPECT_EQ(shown.last(), "🎲 Magic number puzzles with AI Teacher.");
  auto* chat = page->findChild<AITeacherPanel*>();
  ASSERT_NE(chat, nullptr);
  auto* list = page->findChild<QWidget*>("emptyPeriodActivities");
  // Three fifths and two fifths of the width.
  EXPECT_GT(list->width(), chat->width());

  // The helper returns a plain QWidget, which has no click(), hence the cast to a button.
  qobject_cast<QAbstractButton*>(sessionsAction(page))->click();
  drainEvents();
  EXPECT_EQ(page->openSession(), std::nullopt);
  EXPECT_FALSE(sessionsAction(page)->isVisible());
  // The grid's cards can be found again, so the session view has given way to the grid and not
  // just dropped its header action.
  EXPECT_NE(page->findChild<QAbstractButton*>("emptyPeriodSession:GK Session"), nullptr);
}
