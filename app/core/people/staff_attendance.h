#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QString>

#include <optional>

// One staff member's presence on one day ("staff_attendance" below the school's document, one document
// per member and day).
struct StaffAttendance {
  QString staffId;  // the staff record's id
  QString staffName;
  kit::LocalDateTime date;
  bool present = true;
  std::optional<QString> note;

  // staffId, staffName, date (a cloud timestamp), present and note (null when absent), in this order.
  cloud::Map toFirestore() const;
  // A stored presence document; a missing date reads as the moment of reading, a missing flag as
  // present. A field of another type throws std::invalid_argument.
  static StaffAttendance fromFirestore(const cloud::Map& data);
  // "<staff id>_<year>-<month>-<day>" of the local day, numbers without leading zeros (abc_2026-3-5).
  QString documentId() const;

  bool operator==(const StaffAttendance&) const = default;
};
