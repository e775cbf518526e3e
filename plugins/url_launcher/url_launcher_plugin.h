#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/url_launcher.h"

namespace plugins {

// Hands web, mail and phone addresses to the desktop. Any other scheme (file,
// javascript, custom handlers) is refused: an address from outside must never
// start a program or open a local file.
class UrlLauncherPlugin final : public engine::UrlLauncher {
 public:
  bool canLaunch(const QUrl& url) const override;
  bool launch(const QUrl& url) override;
};

}  // namespace plugins

void RegisterUrlLauncherPlugin(engine::PluginRegistrar& registrar);
