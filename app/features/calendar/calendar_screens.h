#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The school calendar's screen, for the composition root to join.
std::vector<AppScreen> calendarScreens();
