#pragma once

#include "features/timetable/domain/syllabus_state.h"
#include "kit/notifier.h"
#include "kit/provider.h"

// The syllabus plan of this installation; empty until a plan is made.
extern const kit::Provider<kit::Notifier<SyllabusState>> syllabusProvider;
