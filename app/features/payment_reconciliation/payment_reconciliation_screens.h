#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The screens of the payment reconciliation feature, for the composition root to join.
std::vector<AppScreen> paymentReconciliationScreens();
