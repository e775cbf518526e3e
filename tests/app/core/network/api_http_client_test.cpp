/*
 * Runs the API client against a loopback server and compares three views of one exchange: the
 * response, the request the server recorded and the log entries. An error status counts as an
 * answer, while a refused connection comes back as a response carrying an error text instead of an
 * exception. The last two tests need no server and check how addresses are built from settings.
 */
#include "core/config/deployment_settings.h"
#include "core/network/api_http_client.h"
#include "support/http_test_server.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;

namespace {

kit::Log quietLog() {
  // Console output is off, yet entries still reach history(), which the tests read back.
  kit::Log::Options o;
  o.console = false;
  return kit::Log(o);
}

TEST(ApiHttpClientTest, SendsJsonHeadersResolvesAgainstTheBaseAndLogsEachEvent) {
  HttpTestServer server([](const HttpRequestRecord&) {
    return HttpReply{418, "application/json", "{\"x\":1}"};
  });
  kit::Log log = quietLog();
  // The base already has a path and the request path is appended to it, so /v3 plus /schools/list
  // gives /v3/schools/list. Ordinary URL resolution would let the leading slash replace /v3.
  ApiHttpClient client(QUrl(server.baseUrl() + QStringLiteral("/v3")), &log);

  const kit::http::Response r = lumora::test::await(client.get(QStringLiteral("/schools/list?page=2")));
  EXPECT_TRUE(r.answered()) << "an error status is still an answer";
  EXPECT_EQ(r.status, 418);
  ASSERT_EQ(server.requests().size(), 1);
  const HttpRequestRecord& req = server.requests().front();
  EXPECT_EQ(req.path, QStringLiteral("/v3/schools/list"));
  EXPECT_EQ(req.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
  EXPECT_EQ(req.headers.value("content-type"), "application/json");
  EXPECT_EQ(req.headers.value("accept"), "application/json");

  const QString full = server.baseUrl() + QStringLiteral("/v3/schools/list?page=2");
  const auto history = log.history();
  ASSERT_EQ(history.size(), 2u) << "one record for the request, one for the answer";
  for (const kit::LogEntry& e : history) {
    EXPECT_EQ(e.level, kit::LogLevel::Debug);
    EXPECT_TRUE(e.message.contains(full)) << e.message.toStdString();
  }
  EXPECT_TRUE(history[1].message.contains(QStringLiteral("418")));
}

TEST(ApiHttpClientTest, AFailureIsLoggedAndReturnedAsATransportError) {
  QUrl gone;
  {
    HttpTestServer closed;
    // Only the address is kept. The server is destroyed at the end of this block, so nothing
    // listens there when the client connects.
    gone = QUrl(closed.baseUrl() + QStringLiteral("/v3"));
  }
  kit::Log log = quietLog();
  ApiHttpClient client(gone, &log);
  const kit::http::Response r = lumora::test::await(client.get(QStringLiteral("ping")));
  EXPECT_FALSE(r.answered());
  EXPECT_FALSE(r.error.isEmpty());
  const auto history = log.history();
  ASSERT_EQ(history.size(), 2u);
  // The path was given without a leading slash, and one is inserted between base and path.
  EXPECT_TRUE(history[1].message.contains(gone.toString() + QStringLiteral("/ping")));
  EXPECT_TRUE(history[1].message.contains(r.error));
}

TEST(ApiHttpClientTest, WithoutALoggerNothingIsLoggedAndAbsoluteAddressesStayAsGiven) {
  HttpTestServer server([](const HttpRequestRecord&) { return HttpReply{200, "application/json", "{}"}; });
  // The .invalid domain never resolves, so a 200 can only come from the loopback server that the
  // absolute address names.
  ApiHttpClient client(QUrl(QStringLiteral("https://api.invalid/v3")));
  EXPECT_EQ(client.config().connectTimeout.count(), 30000);
  EXPECT_EQ(client.config().receiveTimeout.count(), 30000);
  EXPECT_EQ(client.config().sendTimeout.count(), 30000);
  const kit::http::Response r =
      lumora::test::await(client.get(server.baseUrl() + QStringLiteral("/elsewhere")));
  EXPECT_EQ(r.status, 200);
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests().front().path, QStringLiteral("/elsewhere"));
}

TEST(ApiHttpClientTest, BaseAddressComesFromTheApiServerSetting) {
  // A bare host gains https and /v3, a trailing slash is not doubled, an address already ending in
  // /v3 keeps its scheme and port, and a blank setting gives an empty address.
  const struct {
    const char* setting;
    const char* base;
  } cases[] = {{"api.lumora.example", "https://api.lumora.example/v3"},
               {"https://api.lumora.example/", "https://api.lumora.example/v3"},
               {"http://127.0.0.1:8080/v3", "http://127.0.0.1:8080/v3"},
               {"  ", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(apiBaseAddressFor(QString::fromLatin1(c.setting)).toString(), QString::fromLatin1(c.base))
        << c.setting;
  }
}

TEST(ProbeSettingsTest, ProbeAddressesDefaultToPublicServicesAndCanBeConfigured) {
  DeploymentSettings defaults;
  EXPECT_EQ(defaults.reachabilityProbeUrls.size(), 4);
  for (const QString& u : defaults.reachabilityProbeUrls)
    EXPECT_TRUE(u.startsWith(QStringLiteral("https://")));
  // With no explicit latency address, the project id is placed into the default one.
  defaults.projectId = QStringLiteral("lumora-school");
  EXPECT_EQ(defaults.latencyProbeAddress().toString(),
            QStringLiteral("https://firestore.googleapis.com/v1/projects/lumora-school/databases/(default)/"
                           "documents/app_config/latest"));

  // The configured list replaces the defaults. The blank entry and the number are dropped, so four
  // entries leave two, in their original order.
  const DeploymentSettings configured = DeploymentSettings::fromJson(
      R"({"projectId": "p", "latencyProbeUrl": "http://127.0.0.1:9/probe",
          "reachabilityProbeUrls": ["http://127.0.0.1:9/a", " ", 5, "http://127.0.0.1:9/b"]})");
  EXPECT_EQ(configured.latencyProbeAddress(), QUrl(QStringLiteral("http://127.0.0.1:9/probe")));
  EXPECT_EQ(configured.reachabilityProbeUrls,
            (QStringList{QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("http://127.0.0.1:9/b")}));
}

}  // namespace
