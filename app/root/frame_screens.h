#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The routed pages that still live in app/core, declared here until they move into features.
std::vector<AppScreen> frameScreens();
