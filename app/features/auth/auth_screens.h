#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The screens of the auth feature, for the composition root to join.
std::vector<AppScreen> authScreens();
