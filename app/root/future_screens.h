#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The screens not built yet, each with the rules it will have.
std::vector<AppScreen> futureScreens();
