/*
 * Drives the kit::http free functions and kit::http::Client against a local HttpTestServer whose
 * handler chooses the reply by path. The server also records the requests it receives, so a test
 * can tell a request that was refused early from one that went out. Plain calls are run to their
 * end with await. The streamed and closing tests start a task first, spin until the server or the
 * callback shows progress, and only then act, because they are about what happens while a request
 * is under way.
 */
#include "kit/http.h"

#include "support/http_test_server.h"
#include "support/started_task.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace std::chrono_literals;
using lumora::test::HttpReply;
using lumora::test::HttpTestServer;

TEST(Http, EveryStatusIsAnAnswerAndBodiesAreKept) {
  HttpTestServer server([](const auto& req) {
    if (req.path == "/ok") return HttpReply{200, "application/json", R"({"a":1})"};
    if (req.path == "/html") return HttpReply{502, "text/html", "<html>bad gateway</html>"};
    return HttpReply{404, "application/json", R"({"error":{"message":"nope"}})"};
  });
  auto ok =
      lumora::test::await(kit::http::postJson(QUrl(server.baseUrl() + "/ok?key=k"), {{"x", 2}}, 5s, 5s));
  // An answer means that the server replied, whatever the status: the 502 and 404 below count as
  // much as this 200.
  EXPECT_TRUE(ok.answered());
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.jsonObject()->value("a").toInt(), 1);
  EXPECT_EQ(server.requests().back().query.queryItemValue("key"), "k");
  EXPECT_EQ(server.requests().back().body, R"({"x":2})");

  auto html = lumora::test::await(kit::http::send({"GET", QUrl(server.baseUrl() + "/html")}));
  EXPECT_TRUE(html.answered());
  EXPECT_EQ(html.status, 502);
  // The body is HTML, so there is no object to give; the caller gets an empty optional and no
  // exception.
  EXPECT_FALSE(html.jsonObject().has_value());

  auto missing = lumora::test::await(kit::http::send({"GET", QUrl(server.baseUrl() + "/x")}));
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.isJsonContent());
}

TEST(Http, TransportFailuresAndTimeoutsAreErrors) {
  HttpTestServer server([](const auto&) { return HttpReply{200, "application/json", "{}", 3000}; });
  kit::http::Request slow{"GET", QUrl(server.baseUrl() + "/slow")};
  // The local server accepts the connection but holds its reply back, so this limit must cover
  // more than a connection that cannot be made.
  slow.connectTimeout = 200ms;
  auto late = lumora::test::await(kit::http::send(slow));
  EXPECT_FALSE(late.answered());
  EXPECT_TRUE(late.timedOut);

  // Port 0 lets the system pick a free port. The socket closes when the lambda returns, so nothing
  // listens there and the connection is refused.
  const quint16 closedPort = [] {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
  }();
  auto refused =
      lumora::test::await(kit::http::send({"GET", QUrl(QString("http://127.0.0.1:%1/").arg(closedPort))}));
  EXPECT_FALSE(refused.answered());
  EXPECT_FALSE(refused.error.isEmpty());
}

TEST(HttpClient, ClosingEndsRequestsInFlightAndRefusesNewOnes) {
  HttpTestServer server([](const auto&) { return HttpReply{200, "application/json", "{}", 3000}; });
  kit::http::Client client;
  std::optional<kit::http::Response> late;
  // The client and the result are taken by reference and must outlive the task. The URL is taken
  // by value, so the coroutine owns it while suspended.
  auto waiting = [](kit::http::Client& c, QUrl url,
                    std::optional<kit::http::Response>& out) -> QCoro::Task<> {
    kit::http::Request request{"GET", std::move(url)};
    out = co_await c.send(std::move(request));
  };
  QCoro::Task<> pending = waiting(client, QUrl(server.baseUrl() + "/slow"), late);
  // Closing before the server has seen the request would test the refusal of a new request, not
  // the end of a running one.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !server.requests().isEmpty(); }));
  client.close();
  ASSERT_TRUE(lumora::test::spinUntil([&] { return late.has_value(); }, 1000));
  EXPECT_FALSE(late->answered());
  // Closing is told apart from a timeout: the flag stays false and the error text gives the cause.
  EXPECT_FALSE(late->timedOut);
  EXPECT_EQ(late->error, "the client is closing");

  auto refused = lumora::test::await(client.send({"GET", QUrl(server.baseUrl() + "/again")}));
  EXPECT_FALSE(refused.answered());
  EXPECT_EQ(refused.error, "the client is closing");
  // Still the first request alone: the second was refused without reaching the server.
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpClient, TheBeforeSendHookSeesEveryRequestAndItsFailureReachesTheCaller) {
  HttpTestServer server([](const auto&) { return HttpReply{204, "text/plain", ""}; });
  kit::http::Client client;
  QList<int> channels;
  // The hook notes the channel before it throws, so channel 2 is in the list although its request
  // is not sent: two entries in channels, one request at the server.
  client.setBeforeSend([&channels](const kit::http::Request& r) -> QCoro::Task<> {
    channels.append(r.channel);
    if (r.channel == 2) throw std::runtime_error("injected fault");
    // This keyword makes the lambda a coroutine; without it the body would be an ordinary function
    // that returns no task.
    co_return;
  });
  kit::http::Request first{"GET", QUrl(server.baseUrl() + "/a")};
  first.channel = 1;
  EXPECT_EQ(lumora::test::await(client.send(first)).status, 204);
  kit::http::Request second{"GET", QUrl(server.baseUrl() + "/b")};
  second.channel = 2;
  EXPECT_THROW(lumora::test::await(client.send(second)), std::runtime_error);
  EXPECT_EQ(channels, QList<int>({1, 2}));
  EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpClient, TheReceiveLimitAlsoBoundsTheWaitForTheFirstAnswer) {
  HttpTestServer server([](const auto&) { return HttpReply{200, "application/json", "{}", 3000}; });
  kit::http::Request slow{"GET", QUrl(server.baseUrl() + "/slow")};
  // Set alone, this limit must also run while no byte of the answer has come.
  slow.receiveTimeout = 200ms;
  auto late = lumora::test::await(kit::http::send(slow));
  EXPECT_TRUE(late.timedOut);
  EXPECT_FALSE(late.answered());
}

TEST(HttpStreamed, ASuccessfulBodyIsHandedOnPieceByPieceAndAnErrorBodyComesWhole) {
  HttpTestServer server([](const lumora::test::HttpRequestRecord& req) {
    if (req.path == "/stream")
      return HttpReply{.contentType = "text/event-stream", .streamed = true, .parts = {"one,", "two"}};
    return HttpReply{429, "application/json", R"({"error":{"code":429}})"};
  });
  QList<QByteArray> pieces;
  const auto collect = [&pieces](const QByteArray& bytes) { pieces.append(bytes); };
  lumora::test::StartedTask<kit::http::Response> streamed(
      kit::http::sendStreamed({"POST", QUrl(server.baseUrl() + "/stream")}, collect));
  // A part can be released only into an open stream, so wait until the server has one.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.openStreams() == 1; }));
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return pieces.join() == "one,"; }))
      << "the first part arrives before the answer ends";
  // The second part is still held back, so the task cannot have ended; the first piece was handed
  // on during the transfer.
  EXPECT_FALSE(streamed.done());
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(streamed.finish());
  // Joined, because the network may cut the bytes at other places than the server's parts.
  EXPECT_EQ(pieces.join(), "one,two");
  EXPECT_EQ(streamed.result().status, 200);
  // The bytes of a successful stream went to the callback and are not kept a second time in the
  // response.
  EXPECT_TRUE(streamed.result().body.isEmpty());

  // The callback keeps appending to this list, so it must be empty for the check that an error
  // body is not handed on.
  pieces.clear();
  const kit::http::Response refused =
      lumora::test::await(kit::http::sendStreamed({"POST", QUrl(server.baseUrl() + "/quota")}, collect));
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, R"({"error":{"code":429}})");
  EXPECT_TRUE(pieces.isEmpty());
}

TEST(HttpStreamed, AnInterruptEndsTheRequestAsTimedOutAndKeepsWhatWasHandedOn) {
  HttpTestServer server([](const auto&) {
    return HttpReply{.contentType = "text/event-stream", .streamed = true, .parts = {"first", "never"}};
  });
  QByteArray received;
  auto interrupt = std::make_shared<kit::http::Interrupt>();
  lumora::test::StartedTask<kit::http::Response> streamed(kit::http::sendStreamed(
      {"GET", QUrl(server.baseUrl() + "/")}, [&received](const QByteArray& b) { received += b; }, interrupt));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.openStreams() == 1; }));
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !received.isEmpty(); }));
  // The second part is not released, so the request can end here only through the interrupt.
  interrupt->timeOut();
  ASSERT_TRUE(streamed.finish());
  EXPECT_TRUE(streamed.result().timedOut);
  EXPECT_FALSE(streamed.result().answered());
  EXPECT_EQ(received, "first");

  // Interrupted before it is sent, a request is not sent at all.
  auto early = std::make_shared<kit::http::Interrupt>();
  early->timeOut();
  const kit::http::Response none =
      lumora::test::await(kit::http::sendStreamed({"GET", QUrl(server.baseUrl() + "/")}, {}, early));
  EXPECT_TRUE(none.timedOut);
  // The one request is the stream above; the interrupted one added none.
  EXPECT_EQ(server.requests().size(), 1);
}
