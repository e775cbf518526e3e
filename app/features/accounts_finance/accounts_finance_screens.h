#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The screens of the cash book, for the composition root to join.
std::vector<AppScreen> accountsFinanceScreens();
