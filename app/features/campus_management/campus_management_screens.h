#pragma once

#include "core/routing/presentation/app_screen.h"

#include <vector>

// The campus office's screens (the hub, the canteen, CSR projects, alerts, backups, the audit trail, the
// document vault, lost and found), for the composition root to join.
std::vector<AppScreen> campusManagementScreens();
