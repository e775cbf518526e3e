/*
 * Runs the whole answering chain: the chapter's own text, the answer cache, the model behind a
 * local HTTP server, and fixed texts for when the model gives nothing. In chapter mode the chapter
 * is searched before the cache; free mode goes to the cache and then to the model. The fixture
 * shares one cache and one metrics object with the chain, so tests can plant an answer beforehand
 * and inspect what was recorded afterwards. Time comes from a fake clock that moves 400 ms for
 * each streamed piece, which makes the answer times exact.
 */
#include "features/ai_teacher/data/hybrid_ai_teacher_service.h"

#include "core/config/deployment_settings.h"
#include "core/database/sqlite/app_database.h"
#include "core/l10n/app_locale.h"
#include "features/ai_teacher/data/ai_response_cache.h"
#include "features/ai_teacher/data/ai_response_metrics.h"
#include "features/ai_teacher/data/local_rag_service.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include "support/app_fixture.h"
#include "interface_language.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/started_task.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <ostream>

#include <nlohmann/json.hpp>

using lumora::test::HttpReply;
using lumora::test::HttpTestServer;
using lumora::test::modelError;
using lumora::test::modelStream;

namespace {

// The quiz question sets no correct index; the default selects the first option, "Making food", as
// the chapter-mode answer below shows.
ChapterContent photosynthesisLesson() {
  return ChapterContent{
      .className = "Class_8",
      .subject = "Science",
      .chapterName = "Photosynthesis",
      .summary = QString("Plants make food by photosynthesis.\nThe leaf has green chlorophyll."),
      .questions = {
          QuizQuestion{.question = "What is photosynthesis?", .options = {"Making food", "Breathing"}}}};
}

const QString kVeryGoodQuestion =
    QStringLiteral("बहुत अच्छा सवाल! 📚 हम इस पर कक्षा में चर्चा करेंगे। कृपया विषय का नाम बताएं।");

}  // namespace

// GoogleTest finds this by argument-dependent lookup and uses it to print values in failure
// messages. It has to stand outside the unnamed namespace, because that lookup would not search
// there.
void PrintTo(const AiTeacherResponse& response, std::ostream* out) {
  *out << "{" << response.text.toStdString() << ", source " << static_cast<int>(response.source) << ", "
       << response.elapsedMs << " ms}";
}

class HybridAiTeacherServiceTest : public lumora::test::BoxesFixture {
 protected:
  // The chain is built last because it works on the other objects by reference: the local search
  // needs the open database, and the chain needs search, cache and metrics.
  void SetUp() override {
    BoxesFixture::SetUp();
    database = std::make_unique<AppDatabase>(lumora::test::freshDir("hybrid-chain") + "/tessaro.db");
    rag = std::make_unique<LocalRagService>(*database);
    cache = std::make_unique<AiResponseCache>();
    metrics = std::make_unique<AiResponseMetrics>();
    chain = std::make_unique<HybridAiTeacherService>(server.baseUrl(), *rag, *cache, *metrics);
  }
  void TearDown() override {
    // Background tasks may still use the chain or the database after an answer has returned, so
    // they must run out before anything is destroyed. The chain then goes before the local search
    // it refers to.
    EXPECT_TRUE(lumora::test::spinUntil([] { return kit::TaskScope::runningInAnyScope() == 0; }));
    chain.reset();
    rag.reset();
    BoxesFixture::TearDown();
  }

  // The chapter is passed twice, to initialize along with the key and to preloadChapter for the
  // local passages. Tests without a chapter pass nullopt to both.
  void prepare(const std::optional<ChapterContent>& chapter, const QString& key = "AIzaChainKey") {
    chain->initialize(key, chapter, "");
    chain->preloadChapter(chapter);
  }

  // Asks, letting the server send every part it holds; the pieces the chat saw go to `pieces`.
  AiTeacherResponse ask(const QString& question, const std::optional<ChapterContent>& chapter,
                        bool chapterMode, bool detailed = false) {
    // Leaves only the pieces of the latest question. Answers from the chapter or the cache never
    // touch the server, and the loop below then just waits for the task.
    pieces.clear();
    lumora::test::StartedTask<AiTeacherResponse> asked(
        chain->answer(question, chapter, chapterMode, detailed, [this](const QString& piece) {
          pieces << piece;
          // The answer time is the program's clock: each piece here takes 400 ms.
          time.clock.advance(std::chrono::milliseconds(400));
        }));
    while (!asked.done()) {
      server.releasePart();
      lumora::test::waitForEvents(5);
    }
    return asked.result();
  }

  kit::ScopedFakeClock time;
  // By default the server drops each connection, so a test that sets no handler sees a model that
  // cannot be reached.
  HttpTestServer server{[](const auto&) { return HttpReply{.hangUp = true}; }};
  std::unique_ptr<AppDatabase> database;
  std::unique_ptr<LocalRagService> rag;
  std::unique_ptr<AiResponseCache> cache;
  std::unique_ptr<AiResponseMetrics> metrics;
  std::unique_ptr<HybridAiTeacherService> chain;
  QStringList pieces;
};

// White space alone counts as blank. The check comes before all other stages: even with a chapter
// loaded and chapter mode on, nothing is timed, cached or sent.
TEST_F(HybridAiTeacherServiceTest, ABlankQuestionIsAskedBackForAtOnceAndLeavesNoTrace) {
  prepare(photosynthesisLesson());
  EXPECT_EQ(ask(" \t\n", photosynthesisLesson(), true),
            (AiTeacherResponse{"कृपया कोई सवाल पूछें।", AiResponseSource::fallback, 0}));
  EXPECT_TRUE(metrics->times().isEmpty());
  EXPECT_EQ(cache->toJsonText(), "{}");
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HybridAiTeacherServiceTest, TheChapterAnswersInChapterModeAndItsAnswerIsCachedForFreeMode) {
  const ChapterContent lesson = photosynthesisLesson();
  prepare(lesson);
  // An earlier answer of the question does not hide the chapter's own text.
  lumora::test::await(cache->put(lesson.id(), "What is photosynthesis?", "An older answer"));
  const AiTeacherResponse local = ask("What is photosynthesis?", lesson, true);
  EXPECT_EQ(local.source, AiResponseSource::localRag);
  EXPECT_EQ(local.text, "उत्तर: Making food\nWhat is photosynthesis?");

  // Case and surrounding white space do not matter to the cache, so this finds the entry of the
  // question above. It returns the chapter's answer, which shows that "An older answer" was
  // overwritten.
  const AiTeacherResponse cached = ask("  what is PHOTOSYNTHESIS? ", lesson, false);
  EXPECT_EQ(cached.source, AiResponseSource::cache);
  EXPECT_EQ(cached.text, local.text);
  // Answers from the chapter and from the cache are both timed, not just those of the model.
  EXPECT_EQ(metrics->times().size(), 2);
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HybridAiTeacherServiceTest,
       LongModelAnswersKeepFourSentencesUnlessAskedInDetailAndCleanOnesAreCached) {
  // Six sentences of 100 characters with five spaces between them make 605 characters, long enough
  // to be shortened. They are sent as two pieces, hence the 800 ms below.
  QStringList sentences;
  for (int i = 0; i < 6; ++i) sentences << QString(99, QChar('a' + i)) + '.';
  const QString whole = sentences.join(' ');
  ASSERT_GE(whole.size(), 600);
  server.setHandler([&](const auto&) { return modelStream({whole.left(300), whole.mid(300)}); });
  prepare(std::nullopt);

  const AiTeacherResponse brief = ask("Tell me about leaves", std::nullopt, false);
  EXPECT_EQ(brief.source, AiResponseSource::gemini);
  EXPECT_EQ(brief.elapsedMs, 800);
  EXPECT_EQ(metrics->times(), QList<qint64>({800}));
  EXPECT_EQ(brief.text, sentences.first(4).join(' '));
  EXPECT_EQ(pieces, QStringList({whole.left(300), whole.mid(300)}))
      << "the chat saw the answer as it streamed";
  const AiTeacherResponse again = ask("Tell me about leaves", std::nullopt, false);
  // The cache holds the shortened text, not the streamed one. The elapsed time is compared with
  // itself, so only text and source are tested here.
  EXPECT_EQ(again, (AiTeacherResponse{brief.text, AiResponseSource::cache, again.elapsedMs}));

  const AiTeacherResponse detailed = ask("Tell me about roots", std::nullopt, false, true);
  EXPECT_EQ(detailed.text, whole);
  // Two requests for three questions: the brief answer and the detailed one. The repeated question
  // was served from the cache.
  EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HybridAiTeacherServiceTest, AStreamCutShortIsShownWithItsErrorButAskedAgainGoesToTheModel) {
  const InterfaceLanguage english(false);
  // Two good pieces and then an error event inside the same stream. As some text had arrived, the
  // source stays gemini instead of turning to the fixed text.
  server.setHandler([](const auto&) {
    return modelStream({"Leaves ", "make food. "},
                       {R"(data: {"error":{"code":500,"message":"Internal","status":"INTERNAL"}})"
                        "\n\n"});
  });
  prepare(std::nullopt);
  const AiTeacherResponse cut = ask("How do leaves work?", std::nullopt, false);
  EXPECT_EQ(cut.source, AiResponseSource::gemini);
  EXPECT_EQ(cut.text, "Leaves make food. AI Error: 500 INTERNAL: Internal");

  server.setHandler([](const auto&) { return modelStream({"Leaves use sunlight."}); });
  const AiTeacherResponse whole = ask("How do leaves work?", std::nullopt, false);
  // Had the broken answer been kept, this question would come from the cache with the error text
  // in it.
  EXPECT_EQ(whole.source, AiResponseSource::gemini);
  EXPECT_EQ(whole.text, "Leaves use sunlight.");
  EXPECT_EQ(server.requests().size(), 2);

  // "No response received." is the model's answer, but not one to keep.
  server.setHandler([](const auto&) { return modelStream({}); });
  const AiTeacherResponse nothing = ask("Anything?", std::nullopt, false);
  EXPECT_EQ(nothing.text, "No response received.");
  EXPECT_EQ(nothing.source, AiResponseSource::gemini);
  // Asked a second time, the question goes to the model again, which shows that the empty answer
  // was not stored.
  EXPECT_EQ(ask("Anything?", std::nullopt, false).source, AiResponseSource::gemini);
}

TEST_F(HybridAiTeacherServiceTest, OfflineTextsAreNotKeptOnceTheServerAnswersAgain) {
  const ChapterContent lesson = photosynthesisLesson();
  prepare(lesson);
  // Server down: free mode always gives the "Very good question!" pair, chapter mode the chapter's text.
  EXPECT_EQ(ask("Why do stars twinkle?", lesson, false),
            (AiTeacherResponse{kVeryGoodQuestion, AiResponseSource::fallback, 400}));
  EXPECT_EQ(pieces, QStringList({"नेटवर्क त्रुटि। इंटरनेट कनेक्शन जाँचें।"})) << "the chat saw the model's error";
  EXPECT_EQ(ask("Why do stars twinkle?", std::nullopt, false).text, kVeryGoodQuestion);
  const AiTeacherResponse chapterOffline = ask("Why do stars twinkle?", lesson, true);
  EXPECT_EQ(chapterOffline.source, AiResponseSource::fallback);
  // No word of the question occurs in the chapter, so the opening passage of the chapter is given
  // instead of a match.
  EXPECT_EQ(chapterOffline.text, "Plants make food by photosynthesis.");

  server.setHandler([](const auto&) { return modelStream({"Air bends starlight."}); });
  // The same question failed three times before. A fixed text kept in the cache would be returned
  // here and hide the model's answer.
  EXPECT_EQ(ask("Why do stars twinkle?", lesson, false),
            (AiTeacherResponse{"Air bends starlight.", AiResponseSource::gemini, 400}));
  // The model's answer is the one kept, in either mode.
  EXPECT_EQ(ask("Why do stars twinkle?", lesson, true),
            (AiTeacherResponse{"Air bends starlight.", AiResponseSource::cache, 0}));
  // Each of the five questions is timed, including the three that ended in a fixed text.
  EXPECT_EQ(metrics->times().size(), 5);
}

// The chain does not pass on a "not configured" text as a piece: the chat sees nothing streamed,
// and the fixed text is the answer.
TEST_F(HybridAiTeacherServiceTest, WithoutAUsableKeyTheModelIsNotAskedAndTheOfflineTextAnswers) {
  server.setHandler([](const auto&) { return modelStream({"never"}); });
  prepare(std::nullopt, "YOUR_GEMINI_API_KEY");
  const AiTeacherResponse offline = ask("Why is the sky blue?", std::nullopt, false);
  EXPECT_EQ(offline.source, AiResponseSource::fallback);
  EXPECT_EQ(offline.text, kVeryGoodQuestion);
  EXPECT_TRUE(pieces.isEmpty());
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(HybridAiTeacherServiceTest, TheProvidedChainAsksTheModelAtTheDeploymentsAddress) {
  server.setHandler([](const auto&) { return modelStream({"Hello from the model."}); });
  // The deployment settings carry the test server's address, so a request that arrives there
  // proves that the provided chain takes its endpoint from them.
  const QByteArray deploymentJson = R"({"generativeAiEndpoint": ")" + server.baseUrl().toUtf8() + R"("})";
  auto holder = std::make_shared<AppDatabase>(lumora::test::freshDir("hybrid-provided") + "/tessaro.db");
  kit::ProviderContainer container(
      {deploymentSettingsProvider.overrideWithValue(
           std::make_shared<DeploymentSettings>(DeploymentSettings::fromJson(deploymentJson))),
       appDatabaseProvider.overrideWithValue(holder)});
  HybridAiTeacherService& provided = container.read(hybridAiTeacherServiceProvider);
  provided.initialize("AIzaChainKey", std::nullopt, "");
  // Called without a piece callback, which is optional; the answer is still returned whole.
  lumora::test::StartedTask<AiTeacherResponse> asked(provided.answer("Hi?", std::nullopt, false, false));
  while (!asked.done()) {
    server.releasePart();
    lumora::test::waitForEvents(5);
  }
  EXPECT_EQ(asked.result().source, AiResponseSource::gemini);
  EXPECT_EQ(server.requests().size(), 1);
  // Compares addresses: the chain must record into the same metrics object that other readers of
  // the provider get, not into a copy.
  EXPECT_EQ(&provided.metrics(), &container.read(aiResponseMetricsProvider));
}

TEST(HybridAiTeacherConcise, ShortensOnlyLongAnswersOfMoreThanFourSentences) {
  const QString filler(70, 'x');
  struct Case {
    const char* name;
    QString text;
    bool detailed;
    QString expected;
  };
  // Four sentences of 71 characters, "End." and four separators of three characters make 300.
  // Shortening drops "End." and turns each "  \n" into a single space.
  const QString five =
      QStringList{filler + ".", filler + "!", filler + "?", filler + ".", "End."}.join("  \n");
  // Text is left exactly as it was, white space included, when it is short, when detail is asked
  // for, or when it has no more than four sentences. A mark ends a sentence only before white
  // space, so the run of ".z" counts as one sentence despite its five marks' worth of length.
  const QList<Case> cases{
      {"under 280 characters", "One. Two. Three. Four. Five. Six.", false,
       "One. Two. Three. Four. Five. Six."},
      {"five sentences, runs of white space", five, false,
       QStringList{filler + ".", filler + "!", filler + "?", filler + "."}.join(' ')},
      {"asked in detail", five, true, five},
      {"four long sentences", QString(290, 'y') + ". A. B. C.", false, QString(290, 'y') + ". A. B. C."},
      {"a mark without white space after it", QString(300, 'z') + ".z.z.z.z", false,
       QString(300, 'z') + ".z.z.z.z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HybridAiTeacherService::_concise(c.text, c.detailed), c.expected) << c.name;
  }
}
