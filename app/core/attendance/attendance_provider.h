#pragma once

#include "core/attendance/attendance_notifier.h"
#include "kit/provider.h"

// Today's attendance of the selected attendance class in the effective school ("school_001" when there
// is none), on the roster studentListProvider gives. Made anew when the class, the school or the roster
// changes; a new notifier of the same school, class and day starts from the marks of the one before.
// Readers follow it with ProviderContainer::listen; reading may throw, which readers treat as no
// attendance.
extern const kit::Provider<AttendanceNotifier> attendanceProvider;
