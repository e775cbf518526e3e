// The board with the school bell's parts (the period chip, the siren and today's schedule in the panel)
// at 09:10 on a Monday of the default week, for a person to look at.
#include "features/timetable/presentation/today_schedule_widget.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "../board_fixture.h"

#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace board_test;

namespace {

class BoardBellScreenTest : public BoardFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    BoardFixture::SetUp();
  }
  void TearDown() override {
    if (container) BoardFixture::TearDown();
  }
  kit::ScopedFakeClock fake;
};

TEST_F(BoardBellScreenTest, TheBoardWithThePeriodChipTheSirenAndTodaysSchedule) {
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 9, 9, 10).toUtcMicros());
  setScanned({folderChapter("Light")});
  forEachScreenShot([&](const ScreenShot& shot) {
    SmartBoardPage* page = openBoard(shot.windowSize());
    ASSERT_TRUE(page);
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "smart_board_bell_" + shot.suffix()).isEmpty());
    auto* today = page->findChild<TodayScheduleWidget*>();
    ASSERT_TRUE(today);
    EXPECT_FALSE(savePicture(*today, "today_schedule_card_" + shot.suffix()).isEmpty());
    EXPECT_EQ(settledCutTexts(today), QStringList()) << shot.suffix().toStdString();
    window.reset();
    router.reset();
    drainEvents();
  });
}

}  // namespace
