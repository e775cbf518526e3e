#pragma once

#include "kit/date_time.h"

// The school year's calendar: its first and last day, each a local midnight. One year holds for the
// whole installation.
struct AcademicYear {
  kit::LocalDateTime start;
  kit::LocalDateTime end;

  bool operator==(const AcademicYear&) const = default;
};
