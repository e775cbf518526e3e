/*
 * Reads the clock once and watches nothing, so passing 1 April alone does not change the year.
 */
#include "features/timetable/domain/academic_year_provider.h"

const kit::Provider<kit::Notifier<AcademicYear>> academicYearProvider{
    QStringLiteral("academicYearProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<AcademicYear>>(AcademicYear::defaultFor(kit::LocalDateTime::now())); }};
