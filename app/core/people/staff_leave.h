#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QString>

// A leave request's state, stored by member name.
enum class LeaveStatus { pending, approved, rejected };

struct LeaveStatusX {
  static QString name(LeaveStatus status);
  // The member whose name equals `name` exactly; pending for any other text.
  static LeaveStatus fromName(const QString& name);
};

// One leave request of a staff member ("staff_leaves" below the school's document); this program only
// reads them.
struct StaffLeave {
  QString staffName;
  kit::LocalDateTime fromDate;
  kit::LocalDateTime toDate;
  QString reason;
  LeaveStatus status = LeaveStatus::pending;

  // Missing texts read as "", missing dates as the moment of reading, an unknown status as pending. A
  // field of another type throws std::invalid_argument (a "staffId", not kept, must be a text too).
  static StaffLeave fromFirestore(const cloud::Map& data);

  bool operator==(const StaffLeave&) const = default;
};
