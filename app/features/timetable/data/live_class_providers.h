#pragma once

#include "features/timetable/domain/live_class_resolution.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <QString>

// The class the live class shows: the class of the live week (timetableProvider), made again whenever
// that week changes.
extern const kit::Provider<kit::Notifier<QString>> liveClassNameProvider;
// Set when a page lets the AI teach a human teacher's period; false at start and cleared by that page.
extern const kit::Provider<kit::Notifier<bool>> manualAiOverrideProvider;
// What the live class shows now. The first read starts the class clock, which from then on makes it
// again every 30 seconds; it is also made again when the live week, the class name, the scanned
// chapters or the override change, and when invalidated.
extern const kit::Provider<LiveClassResolution> liveClassResolutionProvider;
