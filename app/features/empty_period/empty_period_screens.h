#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The empty-period screen, for the composition root to join.
std::vector<AppScreen> emptyPeriodScreens();
