#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The morning assembly's screen, for the composition root to join.
std::vector<AppScreen> morningAssemblyScreens();
