#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The school analytics screen, for the composition root to join.
std::vector<AppScreen> analyticsAiScreens();
