#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The campus office's screens (the document vault, lost and found), for the composition root to join.
std::vector<AppScreen> campusManagementScreens();
