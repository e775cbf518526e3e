/*
 * Checks what the day's schedule card shows at a chosen moment of the default week. A test picks
 * the moment, cardAt() sets the fake clock to it and then builds a new container and card, and
 * rows() turns the card's named child widgets into plain values to compare. The header's pill and
 * the rows are checked apart, because they treat a break differently. The card works on the
 * container, so a window must go before the container it was built with.
 */
#include "features/timetable/presentation/today_schedule_widget.h"

#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_tokens.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/timetable/presentation/timetable_look.h"
#include "kit/clock.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_text.h"

#include "support/app_fixture.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::LocalDateTime;

// The default week of the live class (nothing stored): 08:00 assembly, Hindi, Maths, a break at 09:50,
// Science from 10:10, Social, a break at 11:40, English, Computer.
class TodayScheduleWidgetTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    AppFonts::ensureLoaded();
  }
  // The card was built on a reference to the container, so the window that holds it is destroyed
  // first.
  void TearDown() override {
    window.reset();
    container.reset();
    BoxesFixture::TearDown();
  }
  // The card as it is built at `at`, in a window.
  TodayScheduleWidget* cardAt(const LocalDateTime& at) {
    // A second call in one test replaces the earlier card, so pointers from the earlier call are
    // no longer valid. The window goes first here too, before its container is replaced below.
    window.reset();
    // Set before the card is built, so that the card finds the chosen time from the start.
    fake.clock.setNowMicros(at.toUtcMicros());
    // The override holds an empty optional, so the card is built with no school id.
    container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        effectiveSchoolIdProvider.overrideWithValue(std::make_shared<std::optional<QString>>())});
    auto* card = new TodayScheduleWidget(*container);
    window = lumora::test::showInWindow(card, 380, 700);
    lumora::test::drainEvents();
    return card;
  }
  // The two flags `current` and `past` come from the row's properties, while `nowBadge` and `tick`
  // tell whether those child widgets exist, so a test can check that the two agree.
  struct Row {
    QString subject;
    bool current;
    bool past;
    bool nowBadge;
    bool tick;
    QRgb accent;
    QRgb subjectInk;
  };
  // Finds the parts by object name. Every row must have a "periodSubject" and a "periodAccent", as
  // both are used without a null check; the badge and the tick may be absent.
  static QList<Row> rows(TodayScheduleWidget* card) {
    QList<Row> out;
    for (QWidget* row : card->findChildren<QWidget*>("periodRow")) {
      auto* subject = row->findChild<AppText*>("periodSubject");
      out.append({subject->text(), row->property("current").toBool(), row->property("past").toBool(),
                  row->findChild<QWidget*>("nowBadge") != nullptr,
                  row->findChild<QWidget*>("pastTick") != nullptr,
                  row->findChild<QWidget*>("periodAccent")->property("accent").value<QRgb>(),
                  subject->options().color});
    }
    return out;
  }

  kit::ScopedFakeClock fake;
  // Declared before `window`: members are destroyed in reverse order, so the card goes before its
  // container here as well.
  std::unique_ptr<kit::ProviderContainer> container;
  std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(TodayScheduleWidgetTest, ABreakUnderWayIsMarkedNowWhileTheHeaderNamesNoPeriod) {
  TodayScheduleWidget* card = cardAt(LocalDateTime(2026, 3, 9, 10, 0));  // a Monday
  EXPECT_FALSE(card->nowPill());
  const QList<Row> shown = rows(card);
  QStringList subjects;
  for (const Row& r : shown) subjects << r.subject;
  EXPECT_EQ(subjects,
            (QStringList{"Hindi", "Maths", "Break", "Science", "Social", "Break", "English", "Computer"}))
      << "the assembly has no row";
  // 10:00 lies in the break from 09:50, so its row has the badge although the header has no pill.
  const Row& brk = shown[2];
  EXPECT_TRUE(brk.current && brk.nowBadge && !brk.tick);
  EXPECT_EQ(brk.accent, TimetableLook::scheduleBreak);
  EXPECT_EQ(shown[3].accent, TimetableLook::scheduleUpcoming);
  EXPECT_FALSE(shown[3].tick || shown[3].nowBadge);
}

TEST_F(TodayScheduleWidgetTest, LaterInTheDayTheHeaderNamesThePeriodAndFinishedOnesAreTicked) {
  TodayScheduleWidget* card = cardAt(LocalDateTime(2026, 3, 9, 10, 30));
  ASSERT_TRUE(card->nowPill());
  EXPECT_EQ(card->nowPill()->text(), "NOW: Science");
  const QList<Row> shown = rows(card);
  ASSERT_EQ(shown.size(), 8);
  // At 10:30 Science, row 3, is under way. The tick is expected just where `past` is set and the
  // badge just where `current` is, so neither needs a column of its own.
  const struct {
    int row;
    bool current;
    bool past;
    QRgb accent;
  } cases[] = {{0, false, true, TimetableLook::schedulePast},
               {1, false, true, TimetableLook::schedulePast},
               {2, false, true, TimetableLook::scheduleBreak},  // a break stays orange
               {3, true, false, TimetableLook::scheduleCurrent},
               {4, false, false, TimetableLook::scheduleUpcoming}};
  for (const auto& c : cases) {
    SCOPED_TRACE(shown[c.row].subject.toStdString());
    EXPECT_EQ(shown[c.row].current, c.current);
    EXPECT_EQ(shown[c.row].past, c.past);
    EXPECT_EQ(shown[c.row].tick, c.past);
    EXPECT_EQ(shown[c.row].nowBadge, c.current);
    EXPECT_EQ(shown[c.row].accent, c.accent);
    // The ink depends on `past` alone: the finished break in row 2 is greyed like a lesson, though
    // its accent keeps the break colour.
    EXPECT_EQ(shown[c.row].subjectInk, c.past ? AppColors::disabledText : AppColors::onSurface);
  }
  // The first row is Hindi, as the assembly has none; 08:20 to 09:05 gives the 45 minutes.
  auto* times = card->findChildren<QWidget*>("periodRow").front()->findChild<AppText*>("periodTimes");
  EXPECT_EQ(times->text(), "08:20 – 09:05  (45min)");
}

TEST_F(TodayScheduleWidgetTest, OnASundayOnlyTheHeaderShows) {
  // The same time of day as in the test before, so only the weekday makes the difference. The
  // rows' container still exists but is hidden.
  TodayScheduleWidget* card = cardAt(LocalDateTime(2026, 3, 8, 10, 30));
  EXPECT_FALSE(card->nowPill());
  EXPECT_TRUE(rows(card).isEmpty());
  EXPECT_TRUE(card->findChild<QWidget*>("todayScheduleHeader")->isVisibleTo(card));
  EXPECT_FALSE(card->findChild<QWidget*>("todayScheduleRows")->isVisibleTo(card));
}
