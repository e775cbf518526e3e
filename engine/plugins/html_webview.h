#pragma once

#include "engine/plugin.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QWidget>

#include <functional>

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
  // Loads the page shown now once more (nothing before a page was asked for).
  virtual void reload() = 0;
  virtual QUrl url() const = 0;
  // Ends the page's own full screen (a video the page put in full screen); nothing when it is in none.
  virtual void exitFullScreen() = 0;

  // The page's script reaches the host through one global function of this name, called with a
  // handler name and its arguments; the function is there once a host handler has been added.
  static constexpr const char* kHostCallFunction = "lumoraHostCall";
  using HostHandler = std::function<void(const QVariantList& arguments)>;
  // Adds (or replaces) the handler the page calls by `name`; add them before the first page loads.
  void addHostHandler(const QString& name, HostHandler handler);
  // Keeps the view on one origin: loads and main-frame navigations elsewhere are refused (frames
  // inside the page still load what they ask for).
  void restrictToOrigin(const QUrl& origin);
  // Whether the main frame may show `url`: any web address without a restriction, else only the origin's.
  bool mayShowInMainFrame(const QUrl& url) const;
  static bool sameOrigin(const QUrl& a, const QUrl& b);

 signals:
  // A main-frame load began (a new address, a reload, a step back).
  void loadStarted();
  void progressChanged(int percent);  // 0 to 100 while a page loads
  // Ends every main-frame load, once. False exactly when the main frame's request failed (the view
  // then shows an error page); a load stopped or replaced by another is no failure. Failures of the
  // page's other resources are not reported.
  void loadFinished(bool ok);
  // The page put one of its elements in full screen (true) or left it (false). The view grants every
  // such request; showing the view over the whole window is its owner's choice.
  void fullScreenChanged(bool on);

 protected:
  // A call from the page. It reaches its handler only while the page shown is of the origin the view
  // is restricted to: without a restriction, or from any other page, calls are dropped.
  void deliverHostCall(const QString& name, const QVariantList& arguments);
  // Called after a handler is added, so that a view can expose the host-call function to its pages.
  virtual void hostHandlersChanged() {}

 private:
  QHash<QString, HostHandler> m_hostHandlers;
  QUrl m_origin;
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
