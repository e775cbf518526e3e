#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The inventory screen and its asset lookup, for the composition root to join.
std::vector<AppScreen> inventoryManagementScreens();
