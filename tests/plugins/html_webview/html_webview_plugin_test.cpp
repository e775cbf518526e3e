/*
 * Tests which addresses the web view loads, how it reports loads, history and full screen, and
 * which pages can call into the host program. The pages come from HTTP servers started inside the
 * test, whose request records show what the engine really fetched. Loading is asynchronous: a test
 * attaches signal spies, starts a load and spins the event loop until a signal, an address or a
 * recorded request appears. Both fixtures prepare the engine's environment before their first view
 * and skip their tests where the engine cannot run.
 */
#include "plugins/html_webview/html_webview_plugin.h"
#include "plugins/html_webview/web_engine_test_env.h"

#include "support/http_test_server.h"
#include "support/test_util.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;

// As root the engine would end the program at its first view unless its sandbox is off; as anyone
// else nothing is switched, and a setting already made is kept.
TEST(HtmlWebviewPlugin, SwitchesTheSandboxOffOnlyForRoot) {
  const QByteArray before = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  // Kept apart from the value, because qgetenv() gives an empty array both for an unset variable
  // and for one set to nothing. The end of the test needs the difference to restore the
  // environment as it was.
  const bool wasSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
  qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  // The user id is passed in, so the root case can be tested by any user. The result tells whether
  // this call set the variable: true for 0 with nothing set, false for 0 once the variable already
  // holds "0".
  EXPECT_FALSE(plugins::HtmlWebviewPlugin::prepareEngineSwitches(1000));
  EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
  EXPECT_TRUE(plugins::HtmlWebviewPlugin::prepareEngineSwitches(0));
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "0");
  EXPECT_FALSE(plugins::HtmlWebviewPlugin::prepareEngineSwitches(0));
  EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "0");
  if (wasSet) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", before);
  } else {
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
  }
}

TEST(HtmlWebviewPlugin, LoadsOnlyWebAddressesWithAHost) {
  const struct {
    const char* url;
    bool loadable;
  } cases[] = {
      {"https://lumora.example/?app=1#/guruji", true},
      {"http://127.0.0.1:8080/page", true},
      {"HTTPS://lumora.example/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<b>x</b>", false},
      {"about:blank", false},
      {"ftp://lumora.example/", false},
      {"https:///no-host", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plugins::HtmlWebviewPlugin::isLoadable(QUrl(QString::fromUtf8(c.url))), c.loadable) << c.url;
  }
}

class WebViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    // A skip in SetUp() returns from it and keeps the test body from running, so no test sees the
    // null m_view or m_server.
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    // The title and the link depend on the path: "/" gets the title "/" and a link to "/two",
    // while a request for "/two" gets the title "/two" and a link to "/three".
    m_server = std::make_unique<HttpTestServer>([](const HttpRequestRecord& request) {
      HttpReply reply;
      reply.contentType = "text/html; charset=utf-8";
      const QString next =
          request.path == QLatin1String("/") ? QStringLiteral("/two") : QStringLiteral("/three");
      reply.body = QStringLiteral(
                       "<html><head><title>%1</title></head><body><a id='next' href='%2'>next</a>"
                       "</body></html>")
                       .arg(request.path, next)
                       .toUtf8();
      return reply;
    });
    m_view = m_plugin.createWebView(&m_parent);
    m_parent.resize(400, 300);
    m_view->resize(400, 300);
  }

  // Loads `url` (or waits for a navigation already started) and answers whether it finished well.
  bool waitForLoad(QSignalSpy& finished) {
    lumora::test::spinUntil([&] { return !finished.isEmpty(); }, 30000);
    // Taking the signal off the spy lets the same spy serve the next load. Running out of time
    // also gives false, just as a load reported as failed does.
    return !finished.isEmpty() && finished.takeFirst().at(0).toBool();
  }

  // Members are destroyed in reverse order, so the plugin outlives the parent widget its view was
  // created for.
  plugins::HtmlWebviewPlugin m_plugin;
  QWidget m_parent;
  engine::WebView* m_view = nullptr;
  std::unique_ptr<HttpTestServer> m_server;
};

TEST_F(WebViewTest, LoadsALoopbackPageReportsProgressAndStepsBackThroughItsHistory) {
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  QSignalSpy progress(m_view, &engine::WebView::progressChanged);
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/")));
  ASSERT_TRUE(waitForLoad(finished));
  EXPECT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last().at(0).toInt(), 100);
  EXPECT_FALSE(m_view->canGoBack());

  // (A link followed by a script has no user gesture, and the engine then skips the page it left on
  // back; a load from the program counts as the user's.)
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/two")));
  ASSERT_TRUE(waitForLoad(finished));
  EXPECT_EQ(m_view->url().path(), QStringLiteral("/two"));
  ASSERT_TRUE(m_view->canGoBack());

  m_view->goBack();
  // Waits for the address rather than for loadFinished. The check is repeated below so that
  // running out of time shows up as a failure with the actual path.
  lumora::test::spinUntil([&] { return m_view->url().path() == QLatin1String("/"); }, 30000);
  EXPECT_EQ(m_view->url().path(), QStringLiteral("/"));
}

TEST_F(WebViewTest, RefusesToLoadOrFollowAnythingButWebAddresses) {
  EXPECT_FALSE(m_view->loadUrl(QUrl(QStringLiteral("file:///etc/hostname"))));
  // Attached after the refused call, so the signals counted from here belong to the page load.
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/")));
  ASSERT_TRUE(waitForLoad(finished));

  // A page sending the view to a local file stays where it is.
  m_view->runJavaScript(QStringLiteral("location.href = 'file:///etc/hostname';"));
  // The condition is never true, so this runs the event loop for the full 1500 ms. That gives the
  // navigation time to happen if it were let through; checking at once would pass too early.
  lumora::test::spinUntil([] { return false; }, 1500);
  EXPECT_EQ(m_view->url().scheme(), QStringLiteral("http"));
  EXPECT_EQ(m_view->url().path(), QStringLiteral("/"));
}

TEST_F(WebViewTest, ReportsEveryLoadsStartAndReloadsThePageShown) {
  QSignalSpy started(m_view, &engine::WebView::loadStarted);
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  m_view->reload();  // nothing asked for yet: nothing to load again
  lumora::test::spinUntil([] { return false; }, 300);
  EXPECT_TRUE(started.isEmpty());

  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/")));
  ASSERT_TRUE(waitForLoad(finished));
  EXPECT_EQ(started.size(), 1);
  m_view->reload();
  ASSERT_TRUE(waitForLoad(finished));
  EXPECT_EQ(started.size(), 2);
  // Counts on the server's side that reload() fetched the page again: one request from loadUrl()
  // and one from reload() make 2. Requests for other paths add 0.
  int pageLoads = 0;
  for (const auto& r : m_server->requests()) pageLoads += r.path == QLatin1String("/");
  EXPECT_EQ(pageLoads, 2);
  EXPECT_EQ(m_view->url().path(), QStringLiteral("/"));
}

TEST_F(WebViewTest, OnlyAFailedMainFrameRequestEndsALoadWithFalse) {
  // The inner scope ends the server but keeps its port number, which gives an address that was
  // free to bind a moment ago and now refuses connections.
  quint16 closedPort = 0;
  {
    HttpTestServer gone;
    closedPort = gone.port();
  }
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  ASSERT_TRUE(m_view->loadUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort))));
  EXPECT_FALSE(waitForLoad(finished)) << "nothing listens there";

  // A page whose picture fails still loads; a slow load replaced by another is not a failure.
  m_server->setHandler([](const HttpRequestRecord& request) {
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    // The delay keeps this load unfinished long enough for "/quick" to replace it.
    if (request.path == QLatin1String("/slow")) reply.delayMs = 4000;
    if (request.path == QLatin1String("/missing.png")) reply.status = 404;
    reply.body = "<html><body><img src='/missing.png'>page</body></html>";
    return reply;
  });
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/with-picture")));
  EXPECT_TRUE(waitForLoad(finished));
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/slow")));
  // Waits until the server has seen the slow request, so that the next loadUrl() interrupts a load
  // under way and not one still to be sent.
  lumora::test::spinUntil([&] {
    for (const auto& r : m_server->requests())
      if (r.path == QLatin1String("/slow")) return true;
    return false;
  }, 10000);
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/quick")));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return m_view->url().path() == QLatin1String("/quick") &&
                                                   !finished.isEmpty() && finished.last().at(0).toBool(); },
                                      30000));
  // The results of the closed port and of the picture page were already taken off the spy. What is
  // left stems from "/slow" and "/quick", so a false here would mean the replaced load was
  // reported as failed.
  for (const QList<QVariant>& f : finished) EXPECT_TRUE(f.at(0).toBool());
}

TEST_F(WebViewTest, GrantsThePagesFullScreenAndEndsItWhenAsked) {
  m_server->setHandler([](const HttpRequestRecord&) {
    HttpReply reply;
    reply.contentType = "text/html; charset=utf-8";
    // The button fills the whole viewport, so a click anywhere in the page hits it, whatever the
    // fonts or the layout.
    reply.body =
        "<html><body style='margin:0'><button id='b' style='width:100vw;height:100vh' "
        "onclick='document.documentElement.requestFullscreen()'>full</button></body></html>";
    return reply;
  });
  m_parent.show();
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  QSignalSpy fullScreen(m_view, &engine::WebView::fullScreenChanged);
  m_view->exitFullScreen();  // in none: nothing happens
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_server->baseUrl() + "/")));
  ASSERT_TRUE(waitForLoad(finished));
  EXPECT_TRUE(fullScreen.isEmpty());

  // Full screen needs a person's gesture: a click on the page.
  auto* engineView = m_view->findChild<QWebEngineView*>();
  ASSERT_NE(engineView, nullptr);
  // QWebEngineView hands its input to an inner widget, its focus proxy, and a click sent to the
  // view itself would not reach the page. The inner widget may not exist at once, hence the wait.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return engineView->focusProxy() != nullptr; }, 10000));
  QTest::mouseClick(engineView->focusProxy(), Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !fullScreen.isEmpty(); }, 10000));
  // Taking the first change off the spy makes the next wait see the change caused by
  // exitFullScreen().
  EXPECT_TRUE(fullScreen.takeFirst().at(0).toBool());

  m_view->exitFullScreen();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !fullScreen.isEmpty(); }, 10000));
  EXPECT_FALSE(fullScreen.takeFirst().at(0).toBool());
}

// A page on one server that frames a page of another origin; the framed page tells its own server
// whether it can see the host channel, and tries the page's host-call function.
class HostCallTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lumora::test::prepareWebEngineForTests(); }

  void SetUp() override {
    if (const QString reason = lumora::test::webEngineBlockedReason(); !reason.isEmpty()) {
      GTEST_SKIP() << reason.toStdString();
    }
    // The frame reports through the address it fetches, and "/probe?transport=false&reached=no" is
    // the expected one. Another port is another origin, so touching a function of window.top
    // throws and `reached` stays 'no'. The probe request gets this same page as its reply, but
    // fetch() does not run scripts in it, so there is no loop.
    m_framed = std::make_unique<HttpTestServer>([](const HttpRequestRecord&) {
      HttpReply reply;
      reply.contentType = "text/html; charset=utf-8";
      reply.body = R"(<html><body><script>
        var seen = typeof qt !== 'undefined' && !!(qt && qt.webChannelTransport);
        var reached = 'no';
        try { window.top.lumoraHostCall('echo', 'from the frame'); reached = 'yes'; } catch (e) {}
        fetch('/probe?transport=' + seen + '&reached=' + reached);
      </script></body></html>)";
      return reply;
    });
    m_page = std::make_unique<HttpTestServer>([this](const HttpRequestRecord& request) {
      HttpReply reply;
      reply.contentType = "text/html; charset=utf-8";
      if (request.path == QLatin1String("/")) {
        reply.body = QStringLiteral(
                         "<html><body><iframe src='%1/frame'></iframe><script>"
                         "window.lumoraHostCall('echo', 7, 'seven', [1, 2], {a: true});"
                         "</script></body></html>")
                         .arg(m_framed->baseUrl())
                         .toUtf8();
      }
      return reply;
    });
    m_view = m_plugin.createWebView(&m_parent);
    m_parent.resize(400, 300);
    m_view->resize(400, 300);
    // Handler and origin are set before the first load, because the page calls the host from an
    // inline script while it is still being parsed.
    m_view->addHostHandler("echo", [this](const QVariantList& arguments) { m_calls << arguments; });
    m_view->restrictToOrigin(QUrl(m_page->baseUrl()));
  }

  plugins::HtmlWebviewPlugin m_plugin;
  QWidget m_parent;
  engine::WebView* m_view = nullptr;
  // The handler of m_page reads m_framed, so m_framed is created first and, being declared first,
  // is destroyed last.
  std::unique_ptr<HttpTestServer> m_framed;
  std::unique_ptr<HttpTestServer> m_page;
  QList<QVariantList> m_calls;
};

TEST_F(HostCallTest, ThePageReachesItsHandlersAndAFramedPageReachesNone) {
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_page->baseUrl() + "/")));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !m_calls.isEmpty(); }, 30000));
  const QVariantList call = m_calls.first();
  // The handler's name is not among the arguments: of the five values the page passes, 'echo'
  // picks the handler and the other four arrive as number, string, list and map.
  ASSERT_EQ(call.size(), 4);
  EXPECT_EQ(call[0].toInt(), 7);
  EXPECT_EQ(call[1].toString(), "seven");
  EXPECT_EQ(call[2].toList().size(), 2);
  EXPECT_TRUE(call[3].toMap().value("a").toBool());

  // The frame loads on its own schedule, so the page's own call having arrived does not mean the
  // probe was sent.
  ASSERT_TRUE(lumora::test::spinUntil(
      [&] {
        for (const auto& r : m_framed->requests())
          if (r.path == QLatin1String("/probe")) return true;
        return false;
      },
      30000));
  for (const auto& r : m_framed->requests()) {
    if (r.path != QLatin1String("/probe")) continue;
    EXPECT_EQ(r.query.queryItemValue("transport"), "false") << "a frame inside gets no host channel";
    EXPECT_EQ(r.query.queryItemValue("reached"), "no");
  }
  // Leaves time for a late call from the frame, which would raise the count above the page's
  // single one.
  lumora::test::spinUntil([] { return false; }, 300);
  EXPECT_EQ(m_calls.size(), 1);
}

TEST_F(HostCallTest, TheMainFrameStaysOnItsOrigin) {
  QSignalSpy finished(m_view, &engine::WebView::loadFinished);
  // Plain http with a host would be loadable without the restriction; it is the origin set in
  // SetUp() that makes this call answer false.
  EXPECT_FALSE(m_view->loadUrl(QUrl(m_framed->baseUrl() + "/frame")));
  ASSERT_TRUE(m_view->loadUrl(QUrl(m_page->baseUrl() + "/")));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !finished.isEmpty(); }, 30000));
  m_view->runJavaScript(QStringLiteral("location.href = '%1/frame';").arg(m_framed->baseUrl()));
  lumora::test::spinUntil([] { return false; }, 1500);
  // Each server listens on its own port, so the port tells which of them the view is showing. The
  // single "/" request counted below shows that the blocked navigation did not reload the page
  // either.
  EXPECT_EQ(m_view->url().port(), m_page->port());
  int mainLoads = 0;
  for (const auto& r : m_page->requests()) mainLoads += r.path == QLatin1String("/");
  EXPECT_EQ(mainLoads, 1);
}

}  // namespace
