#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The office dashboard and the office reports, for the composition root to join.
std::vector<AppScreen> erpDashboardScreens();
