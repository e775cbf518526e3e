/*
 * Takes three counts from one map of eight students in which present and absent occur twice and
 * four other statuses once, so counting distinct statuses instead of students would give wrong
 * numbers.
 */
#include "core/attendance/daily_attendance_state.h"

#include "kit/date_time.h"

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
  // Eight entries less the two absent, s2 and s8, leave 6, so late, leave, halfDay and medical
  // count as marked.
  EXPECT_EQ(state.totalMarked(), 6);
  EXPECT_EQ(static_cast<int>(AttendanceStatus::medical), 5);  // stored by index
}
}  // namespace
