#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/html_webview.h"

namespace plugins {

// Web views on the platform's browser engine. An address from outside never reaches a local file,
// a script URL or a custom handler: only http and https pages are loaded or followed.
class HtmlWebviewPlugin final : public engine::HtmlWebview {
 public:
  engine::WebView* createWebView(QWidget* parent) override;

  static bool isLoadable(const QUrl& url);
  // The browser engine refuses to start as root unless its sandbox is switched off, and then ends the
  // whole process; many school PCs run the program as root. Called before the engine's first view: as
  // root (`euid` 0) it switches the sandbox off, with a warning in the log, and says whether it did.
  static bool prepareEngineSwitches(unsigned euid);
};

}  // namespace plugins

void RegisterHtmlWebviewPlugin(engine::PluginRegistrar& registrar);
