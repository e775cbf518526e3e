#include "plugins/html_webview/html_webview_plugin.h"

#include <QQuickWindow>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace plugins {
namespace {

// Refuses every page address that is not http or https, whether typed, linked or redirected to.
// Frames inside a page may also be blank documents, which sites build their widgets in.
class WebPage final : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (HtmlWebviewPlugin::isLoadable(url)) return true;
    return !isMainFrame && url.scheme() == QLatin1String("about");
  }
};

class EngineWebView final : public engine::WebView {
 public:
  explicit EngineWebView(QWidget* parent) : engine::WebView(parent), m_view(new QWebEngineView(this)) {
    auto* page = new WebPage(m_view);
    page->setBackgroundColor(Qt::transparent);
    m_view->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadProgress, this, &engine::WebView::progressChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, &engine::WebView::loadFinished);
  }

  bool loadUrl(const QUrl& url) override {
    if (!HtmlWebviewPlugin::isLoadable(url)) return false;
    m_view->load(url);
    return true;
  }
  void runJavaScript(const QString& script) override { m_view->page()->runJavaScript(script); }
  bool canGoBack() const override { return m_view->history()->canGoBack(); }
  void goBack() override { m_view->back(); }
  QUrl url() const override { return m_view->url(); }

 private:
  QWebEngineView* m_view;
};

}  // namespace

engine::WebView* HtmlWebviewPlugin::createWebView(QWidget* parent) {
  return new EngineWebView(parent);
}

bool HtmlWebviewPlugin::isLoadable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

}  // namespace plugins

void RegisterHtmlWebviewPlugin(engine::PluginRegistrar& registrar) {
  // The browser engine hands its pictures over in OpenGL. Loaded before the application exists it
  // chooses that for Qt Quick itself; opened later it does not, and elsewhere than Linux Quick's
  // first choice is another graphics interface. No Quick window exists yet when the kind is made.
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  }
  registrar.addPlugin(std::make_unique<plugins::HtmlWebviewPlugin>());
}
