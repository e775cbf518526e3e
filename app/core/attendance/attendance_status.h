#pragma once

// A student's mark of one day. Stored everywhere by its index, so the order is fixed.
enum class AttendanceStatus { present, absent, late, leave, halfDay, medical };
