#include "features/timetable/domain/academic_year_provider.h"

#include "features/timetable/domain/syllabus_engine.h"

const kit::Provider<kit::Notifier<AcademicYear>> academicYearProvider{
    QStringLiteral("academicYearProvider"),
    [](kit::Ref&) { return std::make_shared<kit::Notifier<AcademicYear>>(SyllabusEngine::defaultAcademicYear()); }};
