// The web view kind as the program gets it: a module opened after the application started, on the
// first lookup, with the process-wide graphics context made just before. Needs what the browser
// engine's other tests need (software rendering, no AddressSanitizer checks the engine trips).
#include "host/plugin_registrant.h"
#include "host/shared_graphics_context.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "engine/plugin_registry.h"
#include "engine/plugins/html_webview.h"
#include "support/http_test_server.h"
#include "support/test_util.h"

#include <QOpenGLContext>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(SharedGraphicsContext, IsMadeOnceAndSetForTheWholeProcess) {
  const bool made = host::EnsureSharedGraphicsContext();
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  ASSERT_NE(context, nullptr) << "set even where OpenGL is missing";
  EXPECT_EQ(made, context->isValid());
  EXPECT_EQ(host::EnsureSharedGraphicsContext(), made);
  EXPECT_EQ(QOpenGLContext::globalShareContext(), context);
}

TEST(WebViewModule, OpenedOnFirstUseAfterTheApplicationStartedItShowsAPage) {
  lumora::test::prepareWebEngineForTests();
  if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
    GTEST_SKIP() << reason.toStdString();
  }
  lumora::test::HttpTestServer server([](const lumora::test::HttpRequestRecord&) {
    lumora::test::HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><head><title>module</title></head><body>नमस्ते</body></html>";
    return reply;
  });
  QWidget parent;
  parent.resize(400, 300);
  engine::PluginRegistry registry(&parent);
  ASSERT_EQ(host::RegisterAllPlugins(registry), std::nullopt);
  ASSERT_TRUE(registry.registrar("html_webview")->plugins().empty());

  auto* webviews = registry.find<engine::HtmlWebview>();
  ASSERT_NE(webviews, nullptr);
  engine::WebView* view = webviews->createWebView(&parent);
  view->resize(400, 300);
  parent.show();
  QSignalSpy finished(view, &engine::WebView::loadFinished);
  ASSERT_TRUE(view->loadUrl(QUrl(server.baseUrl() + "/page")));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !finished.isEmpty(); }, 30000));
  EXPECT_TRUE(finished.takeFirst().at(0).toBool());
  EXPECT_EQ(view->url().path(), QStringLiteral("/page"));
  EXPECT_FALSE(view->loadUrl(QUrl(QStringLiteral("file:///etc/hostname"))));
}

}  // namespace
