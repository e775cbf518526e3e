#include "core/attendance/attendance_provider.h"

const kit::Provider<kit::Notifier<DailyAttendanceState>> attendanceProvider{
    QStringLiteral("attendanceProvider"), [](kit::Ref&) {
      return std::make_shared<kit::Notifier<DailyAttendanceState>>(
          DailyAttendanceState{.date = kit::LocalDateTime::now()});
    }};
