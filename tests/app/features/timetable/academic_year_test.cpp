/*
 * Checks that a date falls in the academic year running from 1 April to 31 March. Each date is
 * handed to defaultFor directly and also put on a fake clock before a new container's provider is
 * read, so the two ways must agree.
 */
#include "features/timetable/domain/academic_year_provider.h"
#include "features/timetable/domain/syllabus_provider.h"

#include "kit/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(AcademicYearDefaultTest, TheSessionHoldingTodayFromAprilToMarch) {
  kit::ScopedFakeClock fake;
  struct Case {
    kit::LocalDateTime today;
    kit::LocalDateTime start;
    kit::LocalDateTime end;
  };
  // 15 March 2026 comes before April, so its year began on 1 April 2025, while 1 April 2026 opens
  // the next one. 31 March at 23:59 still counts as the old year.
  const Case cases[] = {
      {kit::LocalDateTime(2026, 3, 15, 10), kit::LocalDateTime(2025, 4, 1), kit::LocalDateTime(2026, 3, 31)},
      {kit::LocalDateTime(2026, 4, 1), kit::LocalDateTime(2026, 4, 1), kit::LocalDateTime(2027, 3, 31)},
      {kit::LocalDateTime(2026, 3, 31, 23, 59), kit::LocalDateTime(2025, 4, 1), kit::LocalDateTime(2026, 3, 31)},
      {kit::LocalDateTime(2026, 1, 1), kit::LocalDateTime(2025, 4, 1), kit::LocalDateTime(2026, 3, 31)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today.toIso8601().toStdString());
    fake.clock.setNowMicros(c.today.toUtcMicros());
    const AcademicYear year = AcademicYear::defaultFor(c.today);
    EXPECT_EQ(year.start.toIso8601(), c.start.toIso8601());
    EXPECT_EQ(year.end.toIso8601(), c.end.toIso8601());
    // A fresh installation's provider gives the same year; the plan starts empty.
    kit::ProviderContainer container;
    EXPECT_EQ(container.read(academicYearProvider).state(), year);
    EXPECT_EQ(container.read(syllabusProvider).state(), SyllabusState{});
  }
}

}  // namespace
