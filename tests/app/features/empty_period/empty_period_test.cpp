// Empty-period sessions: the six sessions and their activities, the grid and an open session beside the
// AI teacher, which the screen puts into free learning.
#include "core/navigation/app_page_scaffold.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "features/empty_period/domain/empty_period_session.h"
#include "features/empty_period/presentation/empty_period_page.h"
#include "shared/widgets/app_text.h"

#include "../calendar/school_day_fixture.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSet>
#include <QTest>

namespace {

using namespace lumora::test;
using school_day_test::SchoolDayTest;

class EmptyPeriodPageTest : public SchoolDayTest {
 protected:
  EmptyPeriodPage* openEmptyPeriod(QSize size = {1280, 720}) {
    openRoute("/empty_period", size, UserRole::teacher);
    EmptyPeriodPage* page = shown<EmptyPeriodPage>();
    // The mode is switched after the first frame.
    spinUntil([&] {
      return container->exists(aiTeacherProvider) &&
             read(aiTeacherProvider).state().mode == AITeacherMode::freeLearning;
    });
    return page;
  }
  static QWidget* sessionsAction(EmptyPeriodPage* page) {
    return page->findChild<QWidget*>("emptyPeriodSessions");
  }
  static QStringList activities(EmptyPeriodPage* page) {
    QStringList texts;
    for (int n = 1; n <= 5; ++n) {
      auto* text = page->findChild<AppText*>("emptyPeriodActivityText:" + QString::number(n));
      texts << (text ? text->text() : QString());
    }
    return texts;
  }
};

}  // namespace

TEST(EmptyPeriodSessions, SixSessionsOfFiveActivitiesEachInTheirOwnColour) {
  QStringList labels;
  QSet<QRgb> accents;
  for (const EmptyPeriodSessionInfo& info : EmptyPeriod::sessions()) {
    labels << info.label;
    accents.insert(info.accent);
    EXPECT_EQ(info.activities.size(), 5) << info.label.toStdString();
  }
  EXPECT_EQ(labels, (QStringList{"GK Session", "Spoken English", "Science Discovery", "Maths Practice",
                                 "Environment", "Career Guidance"}));
  EXPECT_EQ(accents.size(), 6);
  EXPECT_EQ(EmptyPeriod::info(EmptyPeriodSession::gk).activities[1],
            "📚 Ask AI: \"Tell me 5 interesting facts about India.\"");
  EXPECT_EQ(EmptyPeriod::info(EmptyPeriodSession::environment).hindiLabel, "पर्यावरण जागरूकता");
}

TEST_F(EmptyPeriodPageTest, OpeningTheScreenSwitchesTheAiTeacherToFreeLearning) {
  EmptyPeriodPage* page = openEmptyPeriod();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->openSession(), std::nullopt);
  EXPECT_EQ(read(aiTeacherProvider).state().mode, AITeacherMode::freeLearning);
  // Leaving does not switch it back.
  router->go("/settings");
  drainEvents(10);
  EXPECT_EQ(read(aiTeacherProvider).state().mode, AITeacherMode::freeLearning);
}

TEST_F(EmptyPeriodPageTest, ACardOpensItsSessionBesideTheChatAndSessionsGoesBackToTheGrid) {
  EmptyPeriodPage* page = openEmptyPeriod();
  EXPECT_FALSE(sessionsAction(page)->isVisible());
  EXPECT_EQ(page->findChild<AITeacherPanel*>(), nullptr);

  auto* maths = page->findChild<QAbstractButton*>("emptyPeriodSession:Maths Practice");
  ASSERT_NE(maths, nullptr);
  QTest::mouseClick(maths, Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(page->openSession(), EmptyPeriodSession::maths);
  EXPECT_TRUE(sessionsAction(page)->isVisible());
  const QStringList shown = activities(page);
  EXPECT_EQ(shown.first(), "🔢 Multiplication tables 12–20 practice.");
  EXPECT_EQ(shown.last(), "🎲 Magic number puzzles with AI Teacher.");
  auto* chat = page->findChild<AITeacherPanel*>();
  ASSERT_NE(chat, nullptr);
  auto* list = page->findChild<QWidget*>("emptyPeriodActivities");
  // Three fifths and two fifths of the width.
  EXPECT_GT(list->width(), chat->width());

  qobject_cast<QAbstractButton*>(sessionsAction(page))->click();
  drainEvents();
  EXPECT_EQ(page->openSession(), std::nullopt);
  EXPECT_FALSE(sessionsAction(page)->isVisible());
  EXPECT_NE(page->findChild<QAbstractButton*>("emptyPeriodSession:GK Session"), nullptr);
}

TEST_F(EmptyPeriodPageTest, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    if (router) openRoute("/settings", shot.windowSize());
    EmptyPeriodPage* page = openEmptyPeriod(shot.windowSize());
    takeScreenShot(*window, "empty_period_grid", shot);
    page->open(EmptyPeriodSession::science);
    takeScreenShot(*window, "empty_period_session", shot);
  });
}
