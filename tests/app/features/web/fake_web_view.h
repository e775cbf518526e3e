#pragma once

#include "engine/plugins/html_webview.h"

#include <QStringList>

namespace lumora::test {

// A web view that records what it is told; its history is a list the test fills.
class FakeWebView final : public engine::WebView {
 public:
  using engine::WebView::WebView;

  bool loadUrl(const QUrl& url) override {
    if (!mayShowInMainFrame(url)) return false;
    loads << url.toString();
    history << url;
    return true;
  }
  void runJavaScript(const QString& script) override { scripts << script; }
  bool canGoBack() const override { return history.size() > 1; }
  void goBack() override {
    if (canGoBack()) history.removeLast();
  }
  void reload() override { ++reloads; }
  QUrl url() const override { return history.isEmpty() ? QUrl() : history.last(); }
  // As the engine does: the page is told to leave, and reports that it left.
  void exitFullScreen() override {
    ++fullScreenExits;
    if (fullScreen) pageFullScreen(false);
  }

  // The page entering or leaving full screen on its own (its video's full-screen button).
  void pageFullScreen(bool on) {
    fullScreen = on;
    emit fullScreenChanged(on);
  }

  // What the page's script would send through the host-call function.
  void callFromPage(const QString& name, const QVariantList& arguments = {}) {
    deliverHostCall(name, arguments);
  }

  QStringList loads;
  QStringList scripts;
  QList<QUrl> history;
  int reloads = 0;
  int fullScreenExits = 0;
  bool fullScreen = false;
};

class FakeHtmlWebview final : public engine::HtmlWebview {
 public:
  engine::WebView* createWebView(QWidget* parent) override {
    last = new FakeWebView(parent);
    ++created;
    return last;
  }
  FakeWebView* last = nullptr;
  int created = 0;
};

}  // namespace lumora::test
