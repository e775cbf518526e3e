#pragma once

#include "engine/plugin.h"

#include <QString>
#include <QUrl>
#include <QWidget>

namespace engine {

// One embedded browser view, a widget the page places in its layout. Only http and https addresses
// are loaded, by loadUrl and by navigation inside the view alike; anything else is refused.
class WebView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  ~WebView() override;

  // False (and nothing loads) when the address is not an http or https address with a host.
  virtual bool loadUrl(const QUrl& url) = 0;
  // Runs a script in the page shown now; its result is dropped.
  virtual void runJavaScript(const QString& script) = 0;
  virtual bool canGoBack() const = 0;
  virtual void goBack() = 0;
  virtual QUrl url() const = 0;

 signals:
  void progressChanged(int percent);  // 0 to 100 while a page loads
  void loadFinished(bool ok);
};

// The embedded web view kind: makes views on demand. Views paint their page over a transparent
// background, so the widget beneath shows until the page draws.
class HtmlWebview : public Plugin {
 public:
  ~HtmlWebview() override;
  // A new view owned by `parent`.
  virtual WebView* createWebView(QWidget* parent) = 0;
};

}  // namespace engine
