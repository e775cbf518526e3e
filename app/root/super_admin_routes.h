#pragma once

#include "kit/router_route.h"

#include <vector>

// The super-administrator console: one shell route, the console frame around its own page stack, with
// "/admin" and the console's sections below it. A section whose page is not built yet is left out, so
// its location shows "Page not found".
std::vector<kit::Route> buildSuperAdminShellRoutes();
