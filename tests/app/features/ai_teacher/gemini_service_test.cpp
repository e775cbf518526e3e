/*
 * Runs GeminiService against a local HTTP server and checks both the requests it sends and the
 * pieces it streams back. A test gives the service a key, a chapter and a model name through
 * initialize, asks through sendMessageStream and releases the server's reply part by part.
 * Failures arrive as a final text piece in the interface language, with answered left false in the
 * end result. The service keeps its chat, instruction and working model between questions, so the
 * order of calls within a test matters.
 */
#include "features/ai_teacher/data/gemini_service.h"

#include "core/l10n/app_locale.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "interface_language.h"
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
using lumora::test::modelError;
using lumora::test::modelStream;

namespace {

// Also searched for in the request's path, query and body, and planted in an error message, to
// show that it travels in the header and is cut from texts shown to the user.
const QString kTestKey = QStringLiteral("AIzaTestKey0123456789");

// The model name a request went to ("gemini-2.5-flash" of
// ".../models/gemini-2.5-flash:streamGenerateContent").
QString requestedModel(const HttpRequestRecord& request) {
  const QString tail = request.path.section(QLatin1Char('/'), -1);
  return tail.section(QLatin1Char(':'), 0, 0);
}

// In order of arrival with repeats kept, so a second try of the same model is visible.
QStringList requestedModels(const HttpTestServer& server) {
  QStringList out;
  for (const HttpRequestRecord& r : server.requests()) out << requestedModel(r);
  return out;
}

// With nullopt the chapter has a name and subject but no summary, as when only the question's
// prompt needs it.
ChapterContent lifeProcesses(std::optional<QString> summary) {
  return ChapterContent{.className = "Class_8",
                        .subject = "Science",
                        .chapterName = "Life_Processes",
                        .summary = std::move(summary)};
}

struct Asked {
  QStringList pieces;
  GeminiStreamEnd end;
};

// Asks and lets the server send every part it holds, as fast as the client reads them.
Asked askWhole(HttpTestServer& server, GeminiService& service, const QString& question,
               std::optional<ChapterContent> chapter = std::nullopt) {
  Asked out;
  // The callback writes into the local result by reference, so the task has to be finished before
  // this function returns; the loop below sees to that.
  lumora::test::StartedTask<GeminiStreamEnd> sent(service.sendMessageStream(
      question, false, std::move(chapter), [&out](const QString& piece) { out.pieces << piece; }));
  while (!sent.done()) {
    // The result is ignored because there may be nothing to release yet: the request may still be
    // on its way, or the whole reply may already be out.
    server.releasePart();
    lumora::test::waitForEvents(5);
  }
  out.end = sent.result();
  return out;
}

// Expects a body that parses, since the result is dereferenced unchecked. The ordered type keeps
// the keys as sent, which lets tests compare dumped text.
kit::OrderedJson requestBody(const HttpRequestRecord& request) {
  return *kit::parseJson(request.body);
}

QString textOf(const kit::OrderedJson& value) {
  return QString::fromStdString(value.get<std::string>());
}

}  // namespace

// The time limit applies to the gap between parts and not to the whole answer: three gaps of 5 s
// add up to 15 s and still succeed, while a single gap of 8001 ms ends the stream.
TEST(GeminiServiceStream, PartsFiveSecondsApartCompleteAndAStallAfterTwoPartsEndsWithTheTimeOut) {
  const InterfaceLanguage english(false);
  kit::ScopedFakeClock time;
  HttpTestServer server([](const auto&) { return modelStream({"Leaves ", "make ", "food."}); });
  GeminiService service(server.baseUrl());
  service.initialize(kTestKey, std::nullopt, "");

  QStringList pieces;
  const auto collect = [&pieces](const QString& p) { pieces << p; };
  lumora::test::StartedTask<GeminiStreamEnd> slow(
      service.sendMessageStream("q", false, std::nullopt, collect));
  // The clock may move only once the stream is open; otherwise the five seconds could pass before
  // the request has reached the server.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.openStreams() == 1; }));
  for (int part = 1; part <= 3; ++part) {
    time.clock.advance(5s);
    ASSERT_TRUE(server.releasePart());
    // Each piece must arrive before the clock moves again, or two gaps would merge into one of ten
    // seconds. The check for done ends the wait early if the stream fails.
    ASSERT_TRUE(lumora::test::spinUntil([&] { return pieces.size() == part || slow.done(); }));
  }
  ASSERT_TRUE(slow.finish());
  EXPECT_TRUE(slow.result().answered);
  EXPECT_EQ(pieces, QStringList({"Leaves ", "make ", "food."}));

  pieces.clear();
  lumora::test::StartedTask<GeminiStreamEnd> stalled(
      service.sendMessageStream("q2", false, std::nullopt, collect));
  ASSERT_TRUE(lumora::test::spinUntil([&] { return server.openStreams() == 1; }));
  for (int part = 1; part <= 2; ++part) {
    ASSERT_TRUE(server.releasePart());
    ASSERT_TRUE(lumora::test::spinUntil([&] { return pieces.size() == part; }));
  }
  time.clock.advance(8001ms);
  ASSERT_TRUE(stalled.finish());
  EXPECT_FALSE(stalled.result().answered);
  // Pieces already received stay, and the time-out text follows them as one more piece.
  EXPECT_EQ(pieces, QStringList({"Leaves ", "make ", "Request timed out. Please try again."}));
}

// The first question goes to "x", which is unknown. The candidates are then tried from the start,
// and as the configured name leads them, "x" is asked once more before gemini-2.5-flash answers.
TEST(GeminiServiceStream, AnUnknownModelFallsBackAndTheFirstCandidateThatAnswersServesTheChat) {
  HttpTestServer server([](const HttpRequestRecord& r) {
    if (requestedModel(r) == "x")
      return modelError(404, "NOT_FOUND", "models/x is not found for API version v1beta");
    return modelStream({"From " + requestedModel(r)});
  });
  GeminiService service(server.baseUrl());
  service.initialize(kTestKey, std::nullopt, "x");
  const Asked first = askWhole(server, service, "first?");
  EXPECT_TRUE(first.end.answered);
  EXPECT_EQ(first.pieces, QStringList({"From gemini-2.5-flash"}));
  EXPECT_EQ(requestedModels(server), QStringList({"x", "x", "gemini-2.5-flash"}));

  const Asked second = askWhole(server, service, "second?");
  EXPECT_EQ(second.pieces, QStringList({"From gemini-2.5-flash"}));
  // The second question goes straight to the model that worked, without trying "x" again.
  EXPECT_EQ(requestedModel(server.requests().last()), "gemini-2.5-flash");
  EXPECT_EQ(service.modelName(), "x") << "the configured name stays for the next preparation";
  // The retry ran on a chat of its own; the working model's new chat starts with the next question.
  EXPECT_EQ(requestBody(server.requests().last())["contents"].size(), 1u);
}

TEST(GeminiServiceStream, CandidatesStartWithTheConfiguredNameOnceAndAllFailingGivesTheUnavailableText) {
  const InterfaceLanguage english(false);
  HttpTestServer server([](const auto&) { return modelError(404, "NOT_FOUND", "model is not supported"); });
  GeminiService service(server.baseUrl());
  // Before initialize there is no configured name, so these are the built-in candidates in their
  // own order.
  EXPECT_EQ(service._modelCandidates(), QStringList({"gemini-2.5-flash", "gemini-2.0-flash",
                                                     "gemini-1.5-flash-latest", "gemini-1.5-flash-8b"}));
  service.initialize(kTestKey, std::nullopt, "gemini-2.0-flash");
  const QStringList candidates{"gemini-2.0-flash", "gemini-2.5-flash", "gemini-1.5-flash-latest",
                               "gemini-1.5-flash-8b"};
  // The configured name moves to the front and is not repeated at its old place, so the list still
  // has four entries.
  EXPECT_EQ(service._modelCandidates(), candidates);

  const Asked asked = askWhole(server, service, "q");
  EXPECT_EQ(asked.pieces, QStringList({"AI service unavailable. Please check the API Key in Settings."}));
  EXPECT_FALSE(asked.end.answered);
  // Five requests in all: the first attempt with the configured model, then each of the four
  // candidates, beginning with that same model.
  EXPECT_EQ(requestedModels(server), QStringList({"gemini-2.0-flash"}) + candidates);
}

TEST(GeminiServiceErrors, ServiceErrorsAndTransportFailuresBecomeTheirTexts) {
  const InterfaceLanguage english(false);
  // Listening on port 0 lets the system pick a free port. The server is destroyed when the lambda
  // returns, which leaves a port number where a connection should be refused.
  const quint16 closedPort = [] {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
  }();
  struct Case {
    const char* name;
    HttpReply reply;
    QString shown;
  };
  // The quota text depends on the message as well as the status: "Daily Quota reached" arrives
  // with status 400. Where the key is cut from a message nothing replaces it, hence the two spaces
  // in "Bad value  in field". An empty answer is not an error of the service, yet it too counts as
  // not answered.
  const QList<Case> cases{
      {"status 429", modelError(429, "RESOURCE_EXHAUSTED", "Resource has been exhausted"),
       "AI quota exceeded. Please try again later."},
      {"a quota message", modelError(400, "FAILED_PRECONDITION", "Daily Quota reached"),
       "AI quota exceeded. Please try again later."},
      {"permission denied", modelError(403, "PERMISSION_DENIED", "Permission denied on resource"),
       "Invalid API Key. Add a valid Gemini Key in Settings."},
      {"a blocked prompt",
       HttpReply{.contentType = "text/event-stream",
                 .streamed = true,
                 .parts = {R"(data: {"promptFeedback":{"blockReason":"SAFETY"}})"
                           "\n\n"}},
       "AI Error: Prompt blocked: SAFETY"},
      {"a message holding the key",
       modelError(400, "INVALID_ARGUMENT", "Bad value " + kTestKey + " in field"),
       "AI Error: 400 INVALID_ARGUMENT: Bad value  in field"},
      {"an empty answer", modelStream({}), "No response received."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestServer server([&](const auto&) { return c.reply; });
    GeminiService service(server.baseUrl());
    service.initialize(kTestKey, std::nullopt, "");
    const Asked asked = askWhole(server, service, "q");
    EXPECT_EQ(asked.pieces, QStringList({c.shown}));
    EXPECT_FALSE(asked.end.answered);
  }

  // No server holds parts back here, so the task can simply be awaited. A refused connection must
  // still yield exactly one piece.
  GeminiService offline(QString("http://127.0.0.1:%1").arg(closedPort));
  offline.initialize(kTestKey, std::nullopt, "");
  QStringList pieces;
  lumora::test::await(
      offline.sendMessageStream("q", false, std::nullopt, [&](const QString& p) { pieces << p; }));
  EXPECT_EQ(pieces, QStringList({"Network error. Check your internet connection."}));
}

TEST(GeminiServiceErrors, MappingLooksForItsFragmentsInTheLowerCasedMessage) {
  const InterfaceLanguage english(false);
  // The order of the checks shows in "Quota exceeded and permission denied": it contains fragments
  // of both kinds, and the key message wins over the quota message. A message that matches no
  // fragment is shown after "AI Error: ".
  const QList<std::pair<QString, QString>> cases{
      {"API key not valid. Please pass a valid API key.", GeminiService::invalidKeyMessage()},
      {"Quota exceeded and permission denied", GeminiService::invalidKeyMessage()},
      {"Generate failed", GeminiService::quotaMessage()},  // "rate" inside a longer word
      {"429 Too Many Requests", GeminiService::quotaMessage()},
      {"Candidate blocked: SAFETY", "AI Error: Candidate blocked: SAFETY"},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(GeminiService::_mapException(message), shown) << message.toStdString();

  for (const QString& error :
       {GeminiService::notConfiguredMessage(), GeminiService::timeoutMessage(),
        GeminiService::invalidKeyMessage(), GeminiService::quotaMessage(), GeminiService::networkMessage(),
        GeminiService::unavailableMessage(), QString("AI Error: anything")}) {
    EXPECT_TRUE(GeminiService::isErrorResponse(error)) << error.toStdString();
  }
  EXPECT_FALSE(GeminiService::isErrorResponse("No response received."));
  // An error text at the end of a real answer does not make the whole an error response, so a
  // stream cut short is not recognised by this check alone.
  EXPECT_FALSE(GeminiService::isErrorResponse("Leaves make food. Request timed out. Please try again."));
  // Decided in the display language of the moment.
  const InterfaceLanguage hindi(true);
  EXPECT_FALSE(GeminiService::isErrorResponse("Request timed out. Please try again."));
  EXPECT_TRUE(GeminiService::isErrorResponse("अनुरोध समय समाप्त। कृपया दोबारा कोशिश करें।"));
}

// An empty key and the placeholder are treated alike. The expected text is Hindi because no
// InterfaceLanguage object is set here.
TEST(GeminiServiceSetup, ThePlaceholderKeyStreamsOnlyTheNotConfiguredTextAndSendsNothing) {
  HttpTestServer server([](const auto&) { return modelStream({"never"}); });
  GeminiService service(server.baseUrl());
  for (const QString& unusable : {QString(), QString("YOUR_GEMINI_API_KEY")}) {
    service.initialize(unusable, std::nullopt, "");
    EXPECT_FALSE(service.isReady());
    QStringList pieces;
    const GeminiStreamEnd end = lumora::test::await(
        service.sendMessageStream("q", false, std::nullopt, [&](const QString& p) { pieces << p; }));
    EXPECT_EQ(pieces, QStringList({"AI शिक्षक कॉन्फ़िगर नहीं है। कृपया सेटिंग्स में Gemini API Key डालें।"}));
    EXPECT_FALSE(end.answered);
  }
  EXPECT_TRUE(server.requests().isEmpty());

  // A later unusable key makes a ready client not ready again.
  service.initialize(kTestKey, std::nullopt, "");
  EXPECT_TRUE(service.isReady());
  // initialize with an unusable key must drop the earlier client; otherwise questions would still
  // go out with the old key.
  service.initialize("YOUR_GEMINI_API_KEY", std::nullopt, "");
  EXPECT_FALSE(service.isReady());
}

TEST(GeminiServiceRequests, InstructionPromptSettingsAndHistoryForAChapterAndForFreeLearning) {
  HttpTestServer server([](const auto&) { return modelStream({"Cells use oxygen."}); });
  GeminiService service(server.baseUrl());
  // The summary is cut to 300 characters: 299 times "s" and then the "t" of "tail", which is why
  // the instruction expected below ends its summary in "t".
  service.initialize(kTestKey, lifeProcesses(QString(299, 's') + "tail of the summary"), "");
  // The chapter passed with the question has no summary, yet the instruction still carries one: it
  // comes from initialize and is not rebuilt for a question.
  askWhole(server, service, "What is respiration?", lifeProcesses(std::nullopt));
  askWhole(server, service, "And in plants?", lifeProcesses(std::nullopt));

  const HttpRequestRecord& first = server.requests().at(0);
  EXPECT_EQ(first.headers.value("x-goog-api-key"), kTestKey.toUtf8());
  EXPECT_FALSE(first.path.contains(kTestKey) || first.query.toString().contains(kTestKey) ||
               first.body.contains(kTestKey.toUtf8()));
  const kit::OrderedJson body = requestBody(first);
  EXPECT_EQ(
      textOf(body["systemInstruction"]["parts"][0]["text"]),
      "AI Teacher — Smart Board India. Topic: Life Processes (Science).\nSummary: " + QString(299, 's') +
          "t\nRules: Only this chapter. Unrelated → say focus on Life Processes.\n"
          "Default: 2-5 lines max. Be fast and clear.\nFriendly Hindi-English. Never punish students.\n");
  EXPECT_EQ(textOf(body["contents"][0]["parts"][0]["text"]),
            "Q: What is respiration?\nChapter: Life Processes\nAnswer in 2-5 short lines "
            "only.\nHindi-English mix.");
  EXPECT_EQ(body["generationConfig"].dump(), R"({"maxOutputTokens":180,"temperature":0.4,"topP":0.9})");

  const kit::OrderedJson history = requestBody(server.requests().at(1))["contents"];
  // Question, answer, new question. The first entry is the earlier prompt exactly as it was sent,
  // with its added rules and not just the user's words.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0], body["contents"][0]);
  EXPECT_EQ(history[1].dump(), R"({"role":"model","parts":[{"text":"Cells use oxygen."}]})");

  // Free learning: a new chat without a chapter.
  GeminiService free(server.baseUrl());
  free.initialize(kTestKey, std::nullopt, "");
  askWhole(server, free, "Why is the sky blue?");
  const kit::OrderedJson freeBody = requestBody(server.requests().last());
  EXPECT_EQ(
      textOf(freeBody["systemInstruction"]["parts"][0]["text"]),
      "AI Teacher — Free Learning Mode. Class 6-10 India.\nDefault: 2-5 lines max. Fast concise answers.\n"
      "Educational only. Hindi-English mix.\n");
  EXPECT_EQ(textOf(freeBody["contents"][0]["parts"][0]["text"]),
            "Q: Why is the sky blue?\nAnswer in 2-5 short lines only.\nHindi-English mix for Class 6-10.");
  EXPECT_EQ(freeBody["contents"].size(), 1u);
}

// Each question is a separate request to one server, so positions 1 and 2 are the questions after
// the first and second reset. A chat that had survived a reset would send three entries instead of
// one.
TEST(GeminiServiceSetup, ResettingWithAChapterRebuildsTheInstructionAndWithoutOneOnlyEmptiesTheChat) {
  HttpTestServer server([](const auto&) { return modelStream({"ok"}); });
  GeminiService service(server.baseUrl());
  service.initialize(kTestKey, std::nullopt, "");
  askWhole(server, service, "one");
  service.resetSession(std::nullopt);
  askWhole(server, service, "two");
  EXPECT_EQ(requestBody(server.requests().at(1))["contents"].size(), 1u) << "a new chat";
  EXPECT_TRUE(service._systemPrompt().startsWith("AI Teacher — Free Learning Mode"));

  service.resetSession(lifeProcesses("Cells respire."));
  askWhole(server, service, "three");
  EXPECT_TRUE(textOf(requestBody(server.requests().at(2))["systemInstruction"]["parts"][0]["text"])
                  .contains("Topic: Life Processes (Science).\nSummary: Cells respire.\n"));
  // The detailed wording is chosen by the argument at the call, on top of the chapter set by the
  // last reset.
  EXPECT_TRUE(service._systemPrompt(true).contains("Detailed mode ON."));
}
