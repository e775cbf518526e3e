/*
 * Checks the generative model client against a local HTTP server that plays the service, looking
 * both at the requests it receives and at the outcomes and text pieces the client hands on.
 * Streamed replies are held back part by part until a test releases them, which lets a test decide
 * when data arrives. Chat tests send through a session that keeps the history, while others call
 * the model directly with their own contents. Failures come back as outcomes with a kind, a
 * message and the text received so far.
 */
#include "core/ai/generative_model.h"

#include "kit/clock.h"
#include "kit/json.h"

#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/started_task.h"
#include "support/test_util.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using lumora::test::HttpReply;
using lumora::test::HttpRequestRecord;
using lumora::test::HttpTestServer;

namespace {

using lumora::test::modelTextEvent;

// The parts are units of delivery and need not match events: one part may hold half an event or
// several.
HttpReply streamOf(QList<QByteArray> parts) {
  return HttpReply{.contentType = "text/event-stream", .streamed = true, .parts = std::move(parts)};
}

GenerativeModel modelAt(const HttpTestServer& server, const QString& name = "gemini-test") {
  // The endpoint gets an extra slash at its end, and the paths checked below still have to come
  // out right.
  return GenerativeModel(GenerativeModelOptions{
      .name = name,
      .apiKey = "secret-key-123",
      .systemInstruction = "Be brief.",
      .generation = GenerationConfig{.maxOutputTokens = 180, .temperature = 0.4, .topP = 0.9},
      .endpoint = server.baseUrl() + "/"});
}

// Streams one answer, releasing every part the server holds, and returns it with the pieces handed on.
std::pair<GenerateOutcome, QStringList> streamWhole(HttpTestServer& server, ChatSession& chat,
                                                    const QString& prompt) {
  QStringList pieces;
  // Starts the request without blocking. The server holds the parts back, so simply awaiting the
  // answer here would never let the loop below release them.
  lumora::test::StartedTask<GenerateOutcome> sent(
      chat.sendMessageStream(prompt, [&pieces](const QString& t) { pieces << t; }));
  while (!sent.done()) {
    // The result is ignored, since there may be nothing to release yet, or nothing left; the loop
    // ends when the request is done, not when the parts run out.
    server.releasePart();
    lumora::test::waitForEvents(5);
  }
  return {sent.result(), pieces};
}

// Parses into ordered JSON, which keeps the keys as they were sent, so a dump can be compared as
// text. The body has to be valid JSON.
kit::OrderedJson bodyOf(const HttpRequestRecord& request) {
  return *kit::parseJson(request.body);
}

}  // namespace

TEST(GenerativeModelStream, SendsTheKeyInItsHeaderAndTheInstructionSettingsAndHistoryInTheBody) {
  HttpTestServer server([](const auto&) {
    return streamOf({modelTextEvent("Plants "), modelTextEvent("make food.", "STOP")});
  });
  // The model is a temporary that is gone after this statement, so the session must carry the
  // settings it needs by itself.
  ChatSession chat = modelAt(server).startChat();
  const auto [first, pieces] = streamWhole(server, chat, "What is photosynthesis?");
  ASSERT_TRUE(first.completed()) << first.failure->message.toStdString();
  EXPECT_EQ(first.text, "Plants make food.");
  EXPECT_EQ(pieces, QStringList({"Plants ", "make food."}));

  const HttpRequestRecord& request = server.requests().at(0);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/v1beta/models/gemini-test:streamGenerateContent");
  EXPECT_EQ(request.query.toString(), "alt=sse");
  EXPECT_EQ(request.headers.value("x-goog-api-key"), "secret-key-123");
  EXPECT_FALSE(request.query.toString().contains("secret")) << "the key never travels in the address";
  EXPECT_FALSE(request.body.contains("secret"));
  // Compares the whole body, so an additional field or a different order of the keys fails as
  // well.
  EXPECT_EQ(bodyOf(request).dump(),
            R"({"contents":[{"role":"user","parts":[{"text":"What is photosynthesis?"}]}],)"
            R"("systemInstruction":{"parts":[{"text":"Be brief."}]},)"
            R"("generationConfig":{"maxOutputTokens":180,"temperature":0.4,"topP":0.9}})");

  // The second question carries the first exchange.
  streamWhole(server, chat, "And at night?");
  // Three entries: the first question, its answer and the new question. The answer is stored as
  // one joined text although it came in two pieces.
  const kit::OrderedJson contents = bodyOf(server.requests().at(1))["contents"];
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_EQ(contents[0]["parts"][0]["text"], "What is photosynthesis?");
  EXPECT_EQ(contents[1]["role"], "model");
  EXPECT_EQ(contents[1]["parts"][0]["text"], "Plants make food.");
  EXPECT_EQ(contents[2]["parts"][0]["text"], "And at night?");
}

// Pieces must follow the events in the stream, however the bytes are cut on their way.
TEST(GenerativeModelStream, ReadsEventsSplitAcrossPartsAndJoinsTheirTexts) {
  const QByteArray one = modelTextEvent("Alpha ");
  const QByteArray two = modelTextEvent("beta");
  // Bytes cut in the middle of an event, an event with a comment line, and a last event without its blank
  // line.
  HttpTestServer server([&](const auto&) {
    return streamOf({one.left(10), one.mid(10) + ": keep-alive\n\n" + two.left(two.size() - 4)});
  });
  ChatSession chat = modelAt(server).startChat();
  const auto [outcome, pieces] = streamWhole(server, chat, "q");
  ASSERT_TRUE(outcome.completed());
  // Two pieces from two parts, but not one from each: the first part holds just 10 bytes of the
  // first event, and the second brings the rest of it, the comment and the second event. The
  // comment yields no piece.
  EXPECT_EQ(pieces, QStringList({"Alpha ", "beta"}));
}

// Sends the same question against a range of bad replies and checks kind, message and partial
// text, then that the session's history is unchanged.
TEST(GenerativeModelStream, FailuresAreToldApartAndLeaveTheHistoryAsItWas) {
  struct Case {
    const char* name;
    HttpReply reply;
    GenerativeFailure::Kind kind;
    QString message;
    QString text;  // handed on before the failure
  };
  // A JSON error body becomes code, status and message, while other content is quoted after the
  // HTTP code with its whitespace drawn together, so a newline and a space turn into one space. An
  // error inside a stream counts as api too, although the stream had begun normally, and the part
  // after it is not handed on.
  const QList<Case> cases{
      {"a quota error body",
       HttpReply{
           429, "application/json",
           R"({"error":{"code":429,"message":"Quota exceeded for metric","status":"RESOURCE_EXHAUSTED"}})"},
       GenerativeFailure::Kind::api, "429 RESOURCE_EXHAUSTED: Quota exceeded for metric", ""},
      {"a missing model",
       HttpReply{
           404, "application/json",
           R"({"error":{"code":404,"message":"models/x is not found for API version v1beta","status":"NOT_FOUND"}})"},
       GenerativeFailure::Kind::api, "404 NOT_FOUND: models/x is not found for API version v1beta", ""},
      {"a page that is not the service's", HttpReply{502, "text/html", "<html> bad\n gateway </html>"},
       GenerativeFailure::Kind::api, "502: <html> bad gateway </html>", ""},
      {"a blocked prompt",
       streamOf({R"(data: {"promptFeedback":{"blockReason":"SAFETY"}})"
                 "\n\n"}),
       GenerativeFailure::Kind::blocked, "Prompt blocked: SAFETY", ""},
      {"a blocked answer after a first part",
       streamOf({modelTextEvent("Some "), modelTextEvent("", "SAFETY")}), GenerativeFailure::Kind::blocked,
       "Candidate blocked: SAFETY", "Some "},
      {"an error inside the stream",
       streamOf({modelTextEvent("Half "),
                 R"(data: {"error":{"code":500,"message":"Internal","status":"INTERNAL"}})"
                 "\n\n",
                 modelTextEvent("never")}),
       GenerativeFailure::Kind::api, "500 INTERNAL: Internal", "Half "},
      {"an unreadable part", streamOf({"data: {not json\n\n"}), GenerativeFailure::Kind::transport,
       "unreadable answer part", ""},
      {"a hang-up", HttpReply{.hangUp = true}, GenerativeFailure::Kind::transport, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server([&](const auto&) { return c.reply; });
    ChatSession chat = modelAt(server).startChat({Content::user("earlier"), Content::model("reply")});
    const auto [outcome, pieces] = streamWhole(server, chat, "q");
    ASSERT_FALSE(outcome.completed());
    EXPECT_EQ(outcome.failure->kind, c.kind);
    // The hang-up row leaves its message empty, as that wording is not fixed here; its kind is
    // still checked.
    if (!c.message.isEmpty()) EXPECT_EQ(outcome.failure->message, c.message);
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(pieces.join(QString()), c.text);
    // Two entries were there at the start. Neither the question nor a partial answer such as "Half
    // " may be added, or the next question would carry a broken exchange.
    EXPECT_EQ(chat.history().size(), 2) << "a failed exchange does not join the conversation";
  }
}

TEST(GenerativeModelStream, ARefusedConnectionIsATransportFailure) {
  // Port 0 lets the system choose a free port. The listening socket closes when the lambda
  // returns, so nothing answers at that number any more.
  const quint16 closedPort = [] {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
  }();
  GenerativeModel model(GenerativeModelOptions{
      .name = "m", .apiKey = "k", .endpoint = QString("http://127.0.0.1:%1").arg(closedPort)});
  const GenerateOutcome outcome = lumora::test::await(model.streamGenerateContent({Content::user("q")}, {}));
  ASSERT_FALSE(outcome.completed());
  EXPECT_EQ(outcome.failure->kind, GenerativeFailure::Kind::transport);
}

// Uses a limit of 8 seconds and a fake clock, so the waits pass instantly and can stop one
// millisecond short of the limit.
TEST(GenerativeModelStream, ThePartLimitRunsOnTheProgramClockFromTheStartAndBetweenParts) {
  // Installed before the request starts, so that the limit is measured on this clock from the
  // beginning.
  kit::ScopedFakeClock time;
  HttpTestServer server([](const auto&) {
    return streamOf({modelTextEvent("a"), modelTextEvent("b"), modelTextEvent("c")});
  });
  GenerativeModel model = modelAt(server);
  QStringList pieces;
  lumora::test::StartedTask<GenerateOutcome> sent(model.streamGenerateContent(
      {Content::user("q")}, [&pieces](const QString& t) { pieces << t; }, 8s));
  // The clock may move only once the stream is open; otherwise the advance could fall before the
  // wait it is meant to test.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.openStreams() == 1; }));
  time.clock.advance(7999ms);
  ASSERT_TRUE(server.releasePart());
  // Waits until the piece has arrived before moving the clock again. Otherwise both advances would
  // count against the same wait, and 15998 ms would exceed the limit.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return pieces.size() == 1; }));
  time.clock.advance(7999ms);
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return pieces.size() == 2; }));
  // Almost 16 seconds have passed in total and the request is still running, so the limit starts
  // anew with each part and does not cap the whole answer.
  EXPECT_FALSE(sent.done());
  time.clock.advance(8001ms);
  ASSERT_TRUE(sent.finish());
  ASSERT_FALSE(sent.result().completed());
  EXPECT_EQ(sent.result().failure->kind, GenerativeFailure::Kind::timedOut);
  // The pieces received before the timeout stay in the outcome; the third part was never released.
  EXPECT_EQ(sent.result().text, "ab");
}

TEST(GenerativeModelGenerate, AnswersWholeAndSendsImagesInline) {
  HttpTestServer server([](const auto&) {
    return HttpReply{
        200, "application/json",
        R"({"candidates":[{"content":{"parts":[{"text":"A cat"},{"text":" on a mat."}]},"finishReason":"STOP"}]})"};
  });
  const GenerativeModel model = modelAt(server);
  // The two image bytes 01 02 are sent as base64: 16 bits give the three characters AQI and one
  // padding sign.
  const GenerateOutcome outcome = lumora::test::await(model.generateContent({Content{
      "user", {ContentPart{.text = "What is this?"}, ContentPart::image("\x01\x02", "image/png")}}}));
  ASSERT_TRUE(outcome.completed());
  EXPECT_EQ(outcome.text, "A cat on a mat.");
  const HttpRequestRecord& request = server.requests().at(0);
  EXPECT_EQ(request.path, "/v1beta/models/gemini-test:generateContent");
  // The alt=sse setting belongs to streaming, so a request for a whole answer carries no query.
  EXPECT_TRUE(request.query.isEmpty());
  EXPECT_EQ(bodyOf(request)["contents"][0]["parts"].dump(),
            R"([{"text":"What is this?"},{"inlineData":{"mimeType":"image/png","data":"AQI="}}])");
}

TEST(GenerativeModelGenerate, AModelNameCannotLeadTheRequestToAnotherPath) {
  // The empty object is enough, since the outcome is ignored and the test looks at the request
  // alone.
  HttpTestServer server([](const auto&) { return HttpReply{200, "application/json", "{}"}; });
  const GenerativeModel model = modelAt(server, "../../upload/x?key=1");
  lumora::test::await(model.generateContent({Content::user("q")}));
  // The name stays one piece of the path: its dots do not climb out of the models folder, its
  // question mark opens no query, and the method still follows at the end.
  EXPECT_EQ(server.requests().at(0).path, "/v1beta/models/../../upload/x?key=1:generateContent");
  EXPECT_TRUE(server.requests().at(0).query.isEmpty());
}
