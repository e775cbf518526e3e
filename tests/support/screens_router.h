#pragma once

// A router of a feature's declared screens over a plain page at "/" (the app bar shows on a routed
// location only), for the page tests that open the feature's screens as the app routes them.
#include "core/routing/presentation/app_screen.h"
#include "kit/provider.h"
#include "kit/router.h"

#include <memory>
#include <vector>

namespace lumora::test {

// Each page is built from the container `container` holds when the page is made, so a test that
// starts the container anew routes into the new one.
inline std::shared_ptr<kit::AppRouter> screensRouter(const std::vector<AppScreen>& screens,
                                                     const std::unique_ptr<kit::ProviderContainer>& container) {
  kit::RouterConfig config;
  config.routes.push_back(kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
  for (const AppScreen& screen : screens) {
    config.routes.push_back(kit::Route{
        .path = screen.path,
        .builder = [&container, build = screen.build](const kit::RouterState& s) { return build(*container, s); }});
  }
  auto router = std::make_shared<kit::AppRouter>(std::move(config));
  router->setAnimationsEnabled(false);
  return router;
}

}  // namespace lumora::test
