#pragma once

#include "core/attendance/daily_attendance_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

// Today's attendance of the class selected for attendance in the school in force. Readers subscribe
// to the notifier and rebuild on every change; reading may throw, which readers treat as no
// attendance. The attendance screens own the marking: until a class has been marked the state holds
// no marks.
extern const kit::Provider<kit::Notifier<DailyAttendanceState>> attendanceProvider;
