#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The hostel screen, on its own route and as the console's form, for the composition root to join.
std::vector<AppScreen> hostelManagementScreens();
