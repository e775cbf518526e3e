// The morning assembly: the day's thought, the news and its fallbacks, the voice it speaks with, and
// the page's steps, auto run, Stop and speech failures.
#include "core/security/secure_settings_service.h"
#include "features/morning_assembly/data/morning_assembly_service.h"
#include "features/morning_assembly/domain/assembly_content.h"
#include "features/morning_assembly/presentation/morning_assembly_page.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_text.h"

#include "../calendar/school_day_fixture.h"
#include "support/model_api_replies.h"
#include "support/started_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <chrono>

namespace {

using namespace school_day_test;

// The two halves of newsFallback() as newsContent splits them, written out here so that a change
// of the headline is noticed.
const QString kFallbackTitle = "Today: Focus on cleanliness drive in school.";
const QString kFallbackHindi = "आज: विद्यालय में स्वच्छता अभियान पर ध्यान दें।";

// Works on the fakes of SchoolDayTest: the model server, the speech engine and the clock. Nothing
// is really spoken, so an utterance lasts until a test ends it or something stops it.
class MorningAssemblyTest : public SchoolDayTest {
 protected:
  // Waits until the key is saved, so a fetch started afterwards already finds it.
  void useKey(const QString& key) { await(read(secureSettingsServiceProvider).saveGeminiApiKey(key)); }
  QString news() {
    // Starts the fetch and runs it to its end, so callers get the headline as a plain value.
    lumora::test::StartedTask<QString> fetched(read(morningAssemblyServiceProvider).fetchNews());
    EXPECT_TRUE(fetched.finish());
    return fetched.result();
  }

  // Gives null when another page is showing, which is why the tests assert the pointer before they
  // use it.
  MorningAssemblyPage* openAssembly() {
    openRoute("/assembly", {1280, 720}, UserRole::teacher);
    return shown<MorningAssemblyPage>();
  }
  static AppButton* control(MorningAssemblyPage* page, const char* name) {
    return page->findChild<AppButton*>(name);
  }
  // A button counts as enabled when it has an action to run; whether it is visible is checked
  // separately.
  static bool enabled(MorningAssemblyPage* page, const char* name) {
    return control(page, name)->button()->hasAction();
  }
  static QString shownText(MorningAssemblyPage* page, const char* name) {
    return page->findChild<AppText*>(name)->text();
  }
  // The entries keep their "speak " prefix, so the expected texts have to include it.
  QStringList spoken() const { return tts->callsOf("speak "); }
  // Null until an engine has been created, which finishStep checks before using it.
  FakeTtsEngine* engine() const { return tts->engines.isEmpty() ? nullptr : tts->engines.first().data(); }
  // Ends the utterance being said, then lets the pause after it pass.
  void finishStep() {
    ASSERT_TRUE(engine() && engine()->finishSpeaking());
    // The run has to resume and begin its pause before the clock moves, or the pause would start
    // only after the advance and still be waiting. The second drain lets the next step begin.
    drainEvents();
    clock.clock.advance(std::chrono::milliseconds(MorningAssemblyPage::kPauseAfterStepMs));
    drainEvents();
  }
};

}  // namespace

TEST(MorningAssemblyContent, TheThoughtFollowsTheDayOfTheMonth) {
  struct Case {
    int day;
    int index;
  };
  // The index is the day modulo 5: day 5 gives 0, day 14 gives 4 and day 31 gives 1, so the five
  // thoughts repeat through the month.
  for (const Case c :
       {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 0}, Case{14, 4}, Case{30, 0}, Case{31, 1}}) {
    EXPECT_EQ(MorningAssembly::thoughtIndex(c.day), c.index) << "day " << c.day;
  }
  const QList<AssemblyContent> day14 = MorningAssembly::sequenceForDay(14);
  // The steps are prayer, anthem, thought and news, so index 2 is the thought and index 3 the
  // news, which holds its loading text until a headline arrives.
  ASSERT_EQ(day14.size(), 4);
  EXPECT_EQ(day14[2].title, "Unity in diversity is India's strength.");
  EXPECT_EQ(day14[2].titleHi, "विविधता में एकता भारत की शक्ति है।");
  // The spoken text is the English title followed by the Hindi one, with a space between.
  EXPECT_EQ(day14[2].spokenText(), "Unity in diversity is India's strength. विविधता में एकता भारत की शक्ति है।");
  EXPECT_EQ(day14[3].spokenText(), "Loading school news... स्कूल समाचार लोड हो रहा है...");
  EXPECT_EQ(MorningAssembly::stepHeading(AssemblyStep::thought), "Thought of the Day / विचार");
}

TEST(MorningAssemblyContent, TheNewsTextSplitsAtItsSlashes) {
  struct Case {
    const char* name;
    QString text;
    QString title;
    QString titleHi;
  };
  // The first part becomes the English title and the last part the Hindi one, both trimmed, so "B"
  // in the middle is not shown. Without a slash the whole text serves as both.
  const QList<Case> cases{
      {"the fallback", MorningAssembly::newsFallback(), kFallbackTitle, kFallbackHindi},
      {"no slash", "Students plant 500 trees.", "Students plant 500 trees.", "Students plant 500 trees."},
      {"several slashes", " A / B / C ", "A", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AssemblyContent news = MorningAssembly::newsContent(c.text);
    EXPECT_EQ(news.title, c.title);
    EXPECT_EQ(news.titleHi, c.titleHi);
    // Speaking uses the text as it came, with its slashes and outer spaces, not the two trimmed
    // titles.
    EXPECT_EQ(news.spokenText(), c.text);
  }
}

TEST_F(MorningAssemblyTest, TheNewsFallsBackWithoutAKeyOnFailuresAndOnEmptyAnswers) {
  EXPECT_EQ(news(), MorningAssembly::newsFallback());
  // This value is treated like a missing key: the fallback comes back and the server has received
  // no request.
  useKey("YOUR_GEMINI_API_KEY");
  EXPECT_EQ(news(), MorningAssembly::newsFallback());
  EXPECT_TRUE(model.requests().isEmpty());

  useKey("AIzaAssembly");
  struct Case {
    const char* name;
    HttpReply reply;
    QString expected;
  };
  const QList<Case> cases{
      {"an answer", modelAnswer("  Students win quiz. / छात्रों ने प्रश्नोत्तरी जीती।\n"),
       "Students win quiz. / छात्रों ने प्रश्नोत्तरी जीती।"},
      {"an empty answer", modelAnswer("   "), MorningAssembly::newsFallback()},
      {"a server error",
       HttpReply{.status = 500, .body = R"({"error":{"code":500,"message":"x","status":"INTERNAL"}})"},
       MorningAssembly::newsFallback()},
      {"a dropped connection", HttpReply{.hangUp = true}, MorningAssembly::newsFallback()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply is copied into the handler, so each case answers with its own.
    model.setHandler([reply = c.reply](const auto&) { return reply; });
    EXPECT_EQ(news(), c.expected);
  }
  // The earliest request belongs to the first case, since the two fetches before it never reached
  // the server.
  const HttpRequestRecord& asked = model.requests().first();
  EXPECT_TRUE(asked.path.endsWith("/models/gemini-2.5-flash:generateContent")) << asked.path.toStdString();
  EXPECT_TRUE(
      asked.body.contains("Give 2 brief positive news headlines for Indian school morning assembly."));
  // The day in the prompt comes from the fixture's clock, not from the real date.
  EXPECT_TRUE(asked.body.contains("Today is 2026-03-01. School news please."));
}

TEST_F(MorningAssemblyTest, ANewsServerThatNeverAnswersGivesTheHeadlineAfterEightSeconds) {
  useKey("AIzaAssembly");
  // The reply would take ten minutes, far longer than the limit under test.
  model.setHandler([](const auto&) { return HttpReply{.delayMs = 600000}; });
  lumora::test::StartedTask<QString> fetched(read(morningAssemblyServiceProvider).fetchNews());
  // The clock may move only once the request has reached the server, so that the limit is already
  // running.
  ASSERT_TRUE(spinUntil([&] { return !model.requests().isEmpty(); }));
  clock.clock.advance(std::chrono::milliseconds(7900));
  drainEvents();
  EXPECT_FALSE(fetched.done());
  // 7900 ms and 100 ms make exactly the eight seconds at which the fetch gives up.
  clock.clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(fetched.finish());
  EXPECT_EQ(fetched.result(), MorningAssembly::newsFallback());
}

TEST_F(MorningAssemblyTest, ItsOwnEngineSpeaksHindiAtItsRateAndEachSpeakStopsTheOneBefore) {
  MorningAssemblyService& service = read(morningAssemblyServiceProvider);
  // Creating the service sets up its engine in this order. awaitSpeakCompletion lets a speak call
  // end with the utterance instead of at its start.
  EXPECT_EQ(tts->calls,
            (QStringList{"setLanguage hi-IN", "setSpeechRate 0.45", "awaitSpeakCompletion true"}));
  tts->calls.clear();
  // The service is passed as a parameter and not captured: the lambda object is gone after this
  // statement, while the coroutine still runs and keeps its parameters.
  lumora::test::StartedTask<bool> first([](MorningAssemblyService& s) -> QCoro::Task<bool> {
    co_await s.speak("पहला");
    co_return true;
  }(service));
  EXPECT_FALSE(first.done()) << "complete only once spoken";
  lumora::test::StartedTask<bool> second([](MorningAssemblyService& s) -> QCoro::Task<bool> {
    co_await s.speak("दूसरा");
    co_return true;
  }(service));
  // The second speak stops the first utterance, and that stop also completes the first call, so
  // its caller is not left waiting.
  ASSERT_TRUE(first.finish());
  // There is a stop before the first utterance too, when nothing is being said yet.
  EXPECT_EQ(tts->calls, (QStringList{"stop", "speak पहला", "stop", "speak दूसरा"}));
  engine()->finishSpeaking();
  ASSERT_TRUE(second.finish());
}

TEST_F(MorningAssemblyTest, StepsGoBackAndOnAndTheLastOneRestarts) {
  AppLocale::setHindi(false);
  MorningAssemblyPage* page = openAssembly();
  ASSERT_TRUE(page);
  // Waits for the news, so that the fallback headline has replaced the loading text before the
  // steps are read.
  ASSERT_TRUE(spinUntil([&] { return !page->isNewsLoading(); }));
  EXPECT_EQ(shownText(page, "assemblyHeading"), "Morning Prayer / प्रार्थना");
  EXPECT_EQ(shownText(page, "assemblyTitle"), "Morning Prayer — Om Shanti");
  // The first step has nothing before it, so Back is hidden.
  EXPECT_FALSE(control(page, "assemblyBack")->isVisible());
  // Three skips lead from step 0 to step 3, the last one, where Skip disappears and Play is
  // labelled Restart.
  for (int i = 0; i < 3; ++i) control(page, "assemblySkip")->button()->click();
  EXPECT_EQ(page->currentStep(), 3);
  EXPECT_FALSE(control(page, "assemblySkip")->isVisible());
  EXPECT_EQ(control(page, "assemblyPlay")->button()->label(), "Restart");
  // Without a key the news is the fixed headline, spoken whole.
  EXPECT_EQ(shownText(page, "assemblyTitle"), kFallbackTitle);
  EXPECT_EQ(shownText(page, "assemblyTitleHi"), kFallbackHindi);
  // Speaks the news step again. Back and auto run have no action while it is being said, and the
  // page stays on step 3 when it ends.
  control(page, "assemblyPlay")->button()->click();
  EXPECT_TRUE(page->isPlaying());
  EXPECT_FALSE(enabled(page, "assemblyBack"));
  EXPECT_FALSE(enabled(page, "assemblyAutoRun"));
  EXPECT_EQ(spoken(), QStringList{"speak " + MorningAssembly::newsFallback()});
  engine()->finishSpeaking();
  drainEvents();
  EXPECT_FALSE(page->isPlaying());
  EXPECT_EQ(page->currentStep(), 3);
  control(page, "assemblyBack")->button()->click();
  EXPECT_EQ(shownText(page, "assemblyHeading"), "Thought of the Day / विचार");
  // The fixture's day is the first of the month, so the thought has index 1.
  EXPECT_EQ(shownText(page, "assemblyTitle"), "Discipline is the bridge between goals and accomplishment.");
}

TEST_F(MorningAssemblyTest, TheNewsStepSpeaksItsLoadingTextWhileTheNewsIsOnItsWay) {
  useKey("AIzaAssembly");
  // Keeps the news on its way for the whole first half of the test.
  model.setHandler([](const auto&) { return HttpReply{.delayMs = 600000}; });
  MorningAssemblyPage* page = openAssembly();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isNewsLoading());
  for (int i = 0; i < 3; ++i) page->skip();
  EXPECT_TRUE(page->findChild<QWidget*>("assemblyNewsLoading")->isVisible());
  page->playStep();
  // The step is spoken with the text it has at that moment and does not wait for the headline.
  EXPECT_EQ(spoken(), QStringList{"speak Loading school news... स्कूल समाचार लोड हो रहा है..."});
  page->stop();
  // Passes the eight-second limit of the fetch, so the fallback replaces the loading text and the
  // loading sign goes away.
  clock.clock.advance(std::chrono::seconds(8));
  ASSERT_TRUE(spinUntil([&] { return !page->isNewsLoading(); }));
  EXPECT_EQ(shownText(page, "assemblyTitle"), kFallbackTitle);
  EXPECT_FALSE(page->findChild<QWidget*>("assemblyNewsLoading")->isVisible());
}

TEST_F(MorningAssemblyTest, AnAutoRunSpeaksEachStepWholeThenWaitsAndStopEndsIt) {
  MorningAssemblyPage* page = openAssembly();
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([&] { return !page->isNewsLoading(); }));
  control(page, "assemblyAutoRun")->button()->click();
  EXPECT_TRUE(page->isPlaying());
  EXPECT_TRUE(page->findChild<QWidget*>("assemblyStop")->isVisible());
  EXPECT_EQ(spoken().size(), 1);
  // Time alone must not move the run on: a step ends when the engine reports the end of its
  // utterance, and only then does the pause begin.
  clock.clock.advance(std::chrono::seconds(5));
  drainEvents();
  EXPECT_EQ(spoken().size(), 1) << "the prayer is still being said";
  finishStep();
  EXPECT_EQ(page->currentStep(), 1);
  ASSERT_EQ(spoken().size(), 2);
  EXPECT_TRUE(spoken()[1].startsWith("speak कृपया खड़े होकर राष्ट्रगान गाएं।"));
  finishStep();
  EXPECT_EQ(page->currentStep(), 2);

  // Stopped in the middle of the third utterance, the thought.
  page->stop();
  drainEvents();
  EXPECT_FALSE(page->isPlaying());
  EXPECT_FALSE(page->findChild<QWidget*>("assemblyStop")->isVisible());
  EXPECT_TRUE(enabled(page, "assemblyPlay"));
  EXPECT_TRUE(enabled(page, "assemblyAutoRun"));
  // Longer than the pause after a step, so a run that was still alive would have spoken the news
  // by now.
  clock.clock.advance(std::chrono::seconds(10));
  drainEvents();
  EXPECT_EQ(spoken().size(), 3) << "nothing after the stopped thought";
  EXPECT_EQ(page->currentStep(), 2);
}

TEST_F(MorningAssemblyTest, AFailingEngineClearsPlaying) {
  MorningAssemblyPage* page = openAssembly();
  ASSERT_TRUE(page);
  // Makes the engine's speak call fail; the attempt is still recorded among the calls.
  tts->failing.insert("speak");
  page->playStep();
  drainEvents();
  EXPECT_FALSE(page->isPlaying());
  EXPECT_TRUE(enabled(page, "assemblyPlay"));
  page->runAll();
  drainEvents();
  // Gives a run that had wrongly carried on enough time to reach its next step.
  clock.clock.advance(std::chrono::seconds(10));
  drainEvents();
  EXPECT_FALSE(page->isPlaying());
  EXPECT_EQ(page->currentStep(), 0) << "the run ended at its first step";
  // One attempt comes from playStep and one from the first step of runAll.
  EXPECT_EQ(spoken().size(), 2);
}

TEST_F(MorningAssemblyTest, ClosingThePageSilencesIt) {
  // The assembly is pushed on top of another page, so that pop has something to go back to.
  openRoute("/calendar", {1280, 720}, UserRole::teacher);
  router->push("/assembly");
  drainEvents(10);
  MorningAssemblyPage* page = shown<MorningAssemblyPage>();
  ASSERT_TRUE(page);
  page->playStep();
  // Drops the calls made by playStep, which stops the engine before speaking, so the stop found at
  // the end comes from closing the page.
  tts->calls.clear();
  // Turns null when the page is destroyed, so it shows whether the page is really gone without
  // touching it.
  QPointer<MorningAssemblyPage> closed(page);
  router->pop();
  drainEvents(10);
  // Deferred deletions are not carried out by ordinary event processing outside a running event
  // loop, so they are sent explicitly here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  drainEvents();
  EXPECT_FALSE(closed);
  EXPECT_TRUE(tts->calls.contains("stop"));
}
