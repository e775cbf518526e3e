#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The home of the student and the signed-in public user, for the composition root to join.
std::vector<AppScreen> studentHomeScreens();
