#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The screens of the English course, for the composition root to join.
std::vector<AppScreen> englishLabScreens();
