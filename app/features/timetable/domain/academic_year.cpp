/*
 * Picks the starting year by month: February 2025 gives 1 April 2024 to 31 March 2025.
 */
#include "features/timetable/domain/academic_year.h"

AcademicYear AcademicYear::defaultFor(const kit::LocalDateTime& now) {
  const int year = now.month() >= 4 ? now.year() : now.year() - 1;
  return AcademicYear{.start = kit::LocalDateTime(year, 4, 1), .end = kit::LocalDateTime(year + 1, 3, 31)};
}
