#pragma once

#include "kit/date_time.h"

// The school year's calendar: its first and last day, each a local midnight. One year holds for the
// whole installation.
struct AcademicYear {
  kit::LocalDateTime start;
  kit::LocalDateTime end;

  // The built-in year for `now`: 1 April to 31 March of the school year that holds it (January to
  // March belong to the year that began the April before).
  static AcademicYear defaultFor(const kit::LocalDateTime& now);

  bool operator==(const AcademicYear&) const = default;
};
