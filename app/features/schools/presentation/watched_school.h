#pragma once

#include "core/school_context/domain/school.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

#include <optional>

// One school's document as it changes: loading, the school (none when the document does not exist),
// or the watch's error.
using WatchedSchool = kit::AsyncNotifier<std::optional<School>>;

// Makes the live watch of one school for a provider family: it keeps listening while the family's
// entry lives (for the application's lifetime, as nobody invalidates it).
std::shared_ptr<WatchedSchool> watchSchoolFor(kit::Ref& ref, const QString& schoolId);
