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
};

}  // namespace plugins

void RegisterHtmlWebviewPlugin(engine::PluginRegistrar& registrar);
