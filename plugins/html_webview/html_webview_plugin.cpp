#include "plugins/html_webview/html_webview_plugin.h"

#include <QFile>
#include <QQuickWindow>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <functional>

#include <unistd.h>

namespace plugins {
namespace {

// Refuses every page address that is not http or https, whether typed, linked or redirected to.
// Frames inside a page may also be blank documents, which sites build their widgets in.
// A view kept on one origin refuses main-frame navigations to any other.
class WebPage final : public QWebEnginePage {
 public:
  WebPage(std::function<bool(const QUrl&)> mainFrameAllows, QObject* parent)
      : QWebEnginePage(parent), m_mainFrameAllows(std::move(mainFrameAllows)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (isMainFrame && !m_mainFrameAllows(url)) return false;
    if (HtmlWebviewPlugin::isLoadable(url)) return true;
    return !isMainFrame && url.scheme() == QLatin1String("about");
  }

 private:
  std::function<bool(const QUrl&)> m_mainFrameAllows;
};

// The object the page's host-call function reaches over the web channel.
class HostBridge final : public QObject {
  Q_OBJECT
 public:
  explicit HostBridge(std::function<void(const QString&, const QVariantList&)> deliver, QObject* parent)
      : QObject(parent), m_deliver(std::move(deliver)) {}

  Q_INVOKABLE void call(const QString& name, const QVariantList& arguments) { m_deliver(name, arguments); }

 private:
  std::function<void(const QString&, const QVariantList&)> m_deliver;
};

// The page's host-call function: calls made before the channel is up wait for it. Only the main
// frame gets it; the channel's own script is wrapped, so the page's globals gain only that function.
QString hostCallScript() {
  QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!channelScript.open(QIODevice::ReadOnly)) return {};
  return QStringLiteral("(function () {\n") + QString::fromUtf8(channelScript.readAll()) +
         QStringLiteral(
             "\nvar host = null, waiting = [];\n"
             "window['%1'] = function (name) {\n"
             "  var call = [String(name), Array.prototype.slice.call(arguments, 1)];\n"
             "  if (host) host.call(call[0], call[1]); else waiting.push(call);\n"
             "};\n"
             "new QWebChannel(qt.webChannelTransport, function (channel) {\n"
             "  host = channel.objects.lumoraHost;\n"
             "  waiting.forEach(function (call) { host.call(call[0], call[1]); });\n"
             "  waiting = [];\n"
             "});\n"
             "})();\n")
             .arg(QString::fromLatin1(engine::WebView::kHostCallFunction));
}

class EngineWebView final : public engine::WebView {
 public:
  explicit EngineWebView(QWidget* parent) : engine::WebView(parent), m_view(new QWebEngineView(this)) {
    auto* page = new WebPage([this](const QUrl& url) { return mayShowInMainFrame(url); }, m_view);
    page->setBackgroundColor(Qt::transparent);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    m_view->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadProgress, this, &engine::WebView::progressChanged);
    // The view's own finished signal also says false for a load that a newer one replaced.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
      switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus: emit loadStarted(); break;
        case QWebEngineLoadingInfo::LoadFailedStatus: emit loadFinished(false); break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus: emit loadFinished(true); break;
      }
    });
    connect(page, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
      const bool on = request.toggleOn();
      request.accept();
      if (on == m_fullScreen) return;
      m_fullScreen = on;
      emit fullScreenChanged(on);
    });
  }

  bool loadUrl(const QUrl& url) override {
    if (!HtmlWebviewPlugin::isLoadable(url) || !mayShowInMainFrame(url)) return false;
    m_view->load(url);
    return true;
  }
  void runJavaScript(const QString& script) override { m_view->page()->runJavaScript(script); }
  bool canGoBack() const override { return m_view->history()->canGoBack(); }
  void goBack() override { m_view->back(); }
  void reload() override {
    if (!m_view->url().isEmpty()) m_view->reload();
  }
  QUrl url() const override { return m_view->url(); }
  void exitFullScreen() override {
    if (m_fullScreen) m_view->triggerPageAction(QWebEnginePage::ExitFullScreen);
  }

 protected:
  void hostHandlersChanged() override {
    if (m_channel) return;
    m_channel = new QWebChannel(this);
    m_channel->registerObject(
        QStringLiteral("lumoraHost"),
        new HostBridge(
            [this](const QString& name, const QVariantList& arguments) { deliverHostCall(name, arguments); },
            m_channel));
    m_view->page()->setWebChannel(m_channel);
    QWebEngineScript script;
    script.setName(QStringLiteral("lumoraHostCall"));
    script.setSourceCode(hostCallScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    m_view->page()->scripts().insert(script);
  }

 private:
  QWebEngineView* m_view;
  QWebChannel* m_channel = nullptr;
  bool m_fullScreen = false;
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

bool HtmlWebviewPlugin::prepareEngineSwitches(unsigned euid) {
  if (euid != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qWarning("web view: running as root, so the browser engine's sandbox is switched off");
  return true;
}

}  // namespace plugins

#include "html_webview_plugin.moc"

void RegisterHtmlWebviewPlugin(engine::PluginRegistrar& registrar) {
  // The browser engine hands its pictures over in OpenGL. Loaded before the application exists it
  // chooses that for Qt Quick itself; opened later it does not, and elsewhere than Linux Quick's
  // first choice is another graphics interface. No Quick window exists yet when the kind is made.
  if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  }
  plugins::HtmlWebviewPlugin::prepareEngineSwitches(::geteuid());
  registrar.addPlugin(std::make_unique<plugins::HtmlWebviewPlugin>());
}
