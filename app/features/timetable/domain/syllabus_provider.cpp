/*
 * Builds the notifier without arguments and reads no other provider meanwhile.
 */
#include "features/timetable/domain/syllabus_provider.h"

const kit::Provider<kit::Notifier<SyllabusState>> syllabusProvider{
    QStringLiteral("syllabusProvider"), [](kit::Ref&) { return std::make_shared<kit::Notifier<SyllabusState>>(); }};
