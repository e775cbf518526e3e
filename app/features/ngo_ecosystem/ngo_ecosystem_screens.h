#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The NGO programme screens: the public programme pages, the hub that leads to them, the public annual
// report and the administrators' workbench.
std::vector<AppScreen> ngoEcosystemScreens();
