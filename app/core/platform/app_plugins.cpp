/*
 * Supplies a default AppPlugins without a registry, whose find answers null.
 */
#include "core/platform/app_plugins.h"

const kit::Provider<AppPlugins> appPluginsProvider{
    "appPluginsProvider", [](kit::Ref&) { return std::make_shared<AppPlugins>(); }};
