#pragma once

#include "features/timetable/domain/academic_year.h"
#include "kit/notifier.h"
#include "kit/provider.h"

// The academic year in force; the built-in year of the day the provider is first read.
extern const kit::Provider<kit::Notifier<AcademicYear>> academicYearProvider;
