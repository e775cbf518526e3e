// The school bell's parts of the board: the period chip of the app bar, which follows the live class's
// week and the clock, and the siren and today's schedule in the control panel.
#include "features/school_bell/presentation/emergency_siren_button.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_app_bar.h"
#include "features/timetable/presentation/today_schedule_widget.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/choice_chip.h"

#include "board_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace board_test;
using namespace std::chrono_literals;

namespace {

class BoardBellTest : public BoardFixture {
 protected:
  void TearDown() override {
    bar.reset();
    BoardFixture::TearDown();
  }
  void at(const kit::LocalDateTime& moment) { fake.clock.setNowMicros(moment.toUtcMicros()); }
  // The app bar built at `moment`.
  SmartBoardAppBar& barAt(const kit::LocalDateTime& moment) {
    bar.reset();
    at(moment);
    bar = std::make_unique<SmartBoardAppBar>(*container);
    bar->resize(1280, SmartBoardAppBar::kHeight);
    return *bar;
  }
  // The chip's text, or empty while it is hidden (it always shows).
  QString periodShown() const {
    ChoiceChip* chip = bar->chip("periodChip");
    return chip->isVisibleTo(bar.get()) ? chip->label() : QString();
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<SmartBoardAppBar> bar;
};

}  // namespace

TEST_F(BoardBellTest, ThePeriodChipNamesThePeriodUnderWay) {
  AppLocale::setHindi(false);
  const struct {
    kit::LocalDateTime moment;
    const char* shown;
  } cases[] = {
      // Maths, the third slot of the day but its second period: the assembly is not counted, as the
      // bell counts none
      {kit::LocalDateTime(2026, 3, 9, 9, 10), "2nd Period · 9:05 AM"},
      {kit::LocalDateTime(2026, 3, 9, 8, 10), "No period now"},          // the assembly
      {kit::LocalDateTime(2026, 3, 9, 10, 0), "No period now"},          // a break
      {kit::LocalDateTime(2026, 3, 9, 16, 0), "No period now"},          // after school
      {kit::LocalDateTime(2026, 3, 8, 9, 10), "No period now"},          // a Sunday
      {kit::LocalDateTime(2026, 3, 14, 8, 30), "1st Period · 8:20 AM"},  // Saturday's short day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment.toIso8601().toStdString());
    barAt(c.moment);
    EXPECT_EQ(periodShown(), QString::fromUtf8(c.shown));
  }
  barAt(kit::LocalDateTime(2026, 3, 9, 9, 10));
  AppLocale::setHindi(true);
  EXPECT_EQ(periodShown(), "दूसरा कालांश · 9:05 AM");
}

TEST_F(BoardBellTest, ThePeriodChipFollowsTheClockWithTheWeekUnchanged) {
  AppLocale::setHindi(false);
  barAt(kit::LocalDateTime(2026, 3, 9, 10, 0));
  EXPECT_EQ(periodShown(), "No period now");
  // 10:10:00, Science's start, when the bell announces the third period: the fifth slot after the
  // assembly, two periods and the break.
  fake.clock.advance(10min);
  EXPECT_EQ(periodShown(), "3rd Period · 10:10 AM");
  fake.clock.advance(45min);  // 10:55: Social
  EXPECT_EQ(periodShown(), "4th Period · 10:55 AM");
}

TEST_F(BoardBellTest, TheSirenAndTodaysScheduleStandInThePanelsSlots) {
  at(kit::LocalDateTime(2026, 3, 9, 9, 10));
  setScanned({folderChapter("Light")});
  SmartBoardPage* page = openBoard({1280, 720});
  ASSERT_TRUE(page);
  QWidget* sirenSlot = page->findChild<QWidget*>("emergencySirenSlot");
  QWidget* scheduleSlot = page->findChild<QWidget*>("todayScheduleSlot");
  ASSERT_TRUE(sirenSlot && scheduleSlot);
  auto* siren = sirenSlot->findChild<EmergencySirenButton*>();
  ASSERT_TRUE(siren);
  EXPECT_FALSE(siren->compact());
  EXPECT_TRUE(siren->isVisibleTo(page));
  auto* today = scheduleSlot->findChild<TodayScheduleWidget*>();
  ASSERT_TRUE(today);
  EXPECT_TRUE(today->isVisibleTo(page));
  ASSERT_TRUE(today->nowPill());
  EXPECT_EQ(today->nowPill()->text(), "NOW: Maths");
}
