// The page on the real browser engine, against a page served on loopback. Needs a display with
// software rendering (offscreen, or Xvfb for a picture) and no AddressSanitizer checks the engine trips.
#include "features/web/presentation/in_app_web_page.h"
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/html_webview.h"
#include "kit/provider.h"
#include "support/http_test_server.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;

// The page writes its query and fragment into the card, on load and again at each hashchange, so
// the saved picture shows which address was really reached.
const char* kSitePage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Lumora</title>
<style>
  body { margin: 0; font-family: 'Noto Sans', sans-serif; background: #f5f7fa; color: #15233d; }
  header { background: #0d47a1; color: white; padding: 28px 40px; font-size: 30px; font-weight: 700; }
  main { padding: 28px 40px; font-size: 20px; }
  .card { background: white; border-radius: 16px; padding: 22px; box-shadow: 0 4px 14px rgba(0,0,0,.12); }
  #where { color: #ef6c00; font-weight: 700; }
</style></head>
<body><header>Lumora — AI Super Teacher</header>
<main><div class="card">नमस्ते! Opened inside the program: <span id="where"></span></div></main>
<script>
  function show() { document.getElementById('where').textContent = location.search + ' ' + location.hash; }
  window.addEventListener('hashchange', show); show();
</script></body></html>)";

// Serves one page from a loopback server and registers the real web view plugin in a registry of
// its own. The container's overrides point the program at both, so openInAppWeb works as it does
// in the app but stays on this machine.
class InAppWebPageEngineTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object and its window are created.
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    // An empty reason means the engine can run here; otherwise its text becomes the skip message.
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    // The request is ignored and the same page goes out for whatever path is asked for.
    m_server = std::make_unique<HttpTestServer>([](const HttpRequestRecord&) {
      HttpReply reply;
      reply.contentType = "text/html; charset=utf-8";
      reply.body = QByteArray(kSitePage);
      return reply;
    });
    RegisterHtmlWebviewPlugin(m_registry.registrarForPlugin("html_webview"));
    DeploymentSettings settings;
    // The server picks the address, so the site setting can be made only after the server has
    // started.
    settings.publicWebsite = m_server->baseUrl() + "/";
    m_container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry)),
        deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>(settings))});
    kit::ProviderContainer::setCurrent(m_container.get());
    m_window.resize(1000, 620);
    m_window.show();
  }
  // Clears the global pointer while the container still exists, because the members are destroyed
  // after TearDown.
  void TearDown() override { kit::ProviderContainer::setCurrent(nullptr); }

  // Members are destroyed from the bottom up: the window with the page inside it goes first, then
  // the container the page was built on, then the registry and the server.
  std::unique_ptr<HttpTestServer> m_server;
  engine::PluginRegistry m_registry;
  std::unique_ptr<kit::ProviderContainer> m_container;
  QWidget m_window;
};

TEST_F(InAppWebPageEngineTest, LoadsTheMarkedAddressFromLoopbackAndShowsIt) {
  QPointer<InAppWebPage> page =
      openInAppWeb(*m_container, &m_window, m_server->baseUrl() + "/#/guruji", BiText("AI Super Teacher", "AI सुपर टीचर"));
  ASSERT_FALSE(page.isNull());
  ASSERT_NE(page->webView(), nullptr);
  // Waits for both signs, a full progress value and a request at the server, so that the first
  // request can be read below. The limit is 30 seconds.
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] { return page->progress() == 1.0 && !m_server->requests().isEmpty(); }, 30000));
  // The fragment may settle after the load has ended. The outcome of this wait is not checked
  // here, as the comparison below reports a wrong fragment with its value.
  lumora::test::spinUntil([&] { return page->webView()->url().fragment() == QLatin1String("/guruji"); },
                          10000);
  // A browser does not send the fragment to the server, so the request can prove just the "app=1"
  // mark. The fragment has to be read from the view.
  EXPECT_EQ(m_server->requests().first().query.queryItemValue("app"), "1");
  EXPECT_EQ(page->webView()->url().fragment(), "/guruji");
  EXPECT_FALSE(page->isProgressBarShown());

  // Let the page paint, then keep a picture of it for a person to look at.
  lumora::test::spinUntil([] { return false; }, 1500);
  EXPECT_FALSE(lumora::test::savePicture(m_window, "in_app_web_page").isEmpty());

  // Nothing to step back to: back closes the page.
  page->goBack();
  // Carries out deferred deletion at once, without which the QPointer would still hold the page.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(page.isNull());
}

}  // namespace
