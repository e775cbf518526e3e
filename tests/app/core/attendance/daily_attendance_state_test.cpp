#include "core/attendance/attendance_provider.h"

#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/provider.h"

#include <gtest/gtest.h>

namespace {

TEST(DailyAttendanceStateTest, CountsPresentAbsentAndEveryoneNotAbsent) {
  DailyAttendanceState state{.className = "Class_8",
                             .statusMap = {{"s1", AttendanceStatus::present},
                                           {"s2", AttendanceStatus::absent},
                                           {"s3", AttendanceStatus::late},
                                           {"s4", AttendanceStatus::leave},
                                           {"s5", AttendanceStatus::halfDay},
                                           {"s6", AttendanceStatus::medical},
                                           {"s7", AttendanceStatus::present},
                                           {"s8", AttendanceStatus::absent}}};
  EXPECT_EQ(state.presentCount(), 2);
  EXPECT_EQ(state.absentCount(), 2);
  EXPECT_EQ(state.totalMarked(), 6);
  EXPECT_EQ(static_cast<int>(AttendanceStatus::medical), 5);  // stored by index
}

TEST(DailyAttendanceStateTest, TheProviderStartsTodayWithNoMarksAndTellsReadersOfChanges) {
  kit::ScopedFakeClock fake;
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 7, 1, 8, 30).toUtcMicros());
  kit::ProviderContainer container;
  kit::Notifier<DailyAttendanceState>& attendance = container.read(attendanceProvider);
  EXPECT_EQ(attendance.state().date.toQDate(), QDate(2026, 7, 1));
  EXPECT_EQ(attendance.state().totalMarked(), 0);
  EXPECT_FALSE(attendance.state().isSubmitted);

  int changes = 0;
  QObject context;
  kit::subscribe(&context, &attendance, [&] { ++changes; });
  attendance.update([](DailyAttendanceState& s) { s.statusMap.append(DailyAttendanceState::Mark{"s1", AttendanceStatus::present}); });
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(container.read(attendanceProvider).state().presentCount(), 1);
}

}  // namespace
