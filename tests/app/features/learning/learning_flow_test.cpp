/*
 * Drives a LearningFlowNotifier through its four phases, video, notebook, quiz and result, and
 * checks the state after the calls as well as what lands in the "quiz_results" box. The flow is
 * built on a SelectedChapterNotifier, which supplies the names on the result and resets the flow
 * when another chapter is picked. Calls take effect only in their own phase, so several tests make
 * one too early or too late and expect an unchanged state. Time comes from a fake clock, which
 * makes the completion time and the storage key exact.
 */
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"

#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "core/logging/app_logger.h"

#include "support/app_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// Carries no questions of its own, so a quiz made from it gets the five template items, whose
// right answer is the first option.
ChapterContent flowChapter(const QString& name = "Force_and_Pressure") {
  return ChapterContent{"Class_8", "Science", name, "/c/Class_8/Science/" + name};
}

// A chapter whose quiz is its own three questions: true/false (True right), mcq (B right), mcq (D right).
ChapterContent threeQuestionChapter() {
  ChapterContent c = flowChapter("Light");
  QuizQuestion tf;
  tf.question = "Light travels in straight lines.";
  tf.options = {"True", "False"};
  tf.correctIndex = 0;
  QuizQuestion b;
  b.question = "Which is a source of light?";
  b.options = {"Moon", "Sun", "Mirror", "Glass"};
  b.correctIndex = 1;
  // Starts as a copy of b, so question, options and index must all be replaced; index 3 then means
  // "Glass" in the new list.
  QuizQuestion d = b;
  d.question = "Which is transparent?";
  d.options = {"Wood", "Stone", "Iron", "Glass"};
  d.correctIndex = 3;
  c.questions = {tf, b, d};
  return c;
}

class LearningFlowTest : public lumora::test::BoxesFixture {
 protected:
  kit::Box& results() { return kit::BoxStore::instance().box("quiz_results"); }
  // The anchor keeps out keys that others put in the same box, such as the teaching_day key used
  // below.
  QStringList resultKeys() { return results().keys().filter(QRegularExpression("^quiz_")); }

  // Answers every question of the current quiz with `answers` (by position) and moves on after each.
  void answerAll(const QList<int>& answers) {
    // The nextQuestion after the last answer finishes the quiz and stores it, so the list must be
    // as long as the number of questions still open; a shorter one leaves the quiz running.
    for (int a : answers) {
      flow.selectAnswer(a);
      flow.nextQuestion();
    }
  }

  // The member order matters: the fake time is in place before the notifiers exist, and flow holds
  // a pointer to selected, so selected must be built before it and destroyed after it.
  kit::ScopedFakeClock clock;
  SelectedChapterNotifier selected;
  LearningFlowNotifier flow{&selected};
};

TEST_F(LearningFlowTest, TheFlowGoesFromVideoToNotebookToQuizToAStoredResult) {
  // Selected before the flow moves, because a later change of chapter would reset it. The names on
  // the result come from this selection.
  selected.select(threeQuestionChapter());
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
  flow.confirmNotebook();
  flow.selectAnswer(0);
  EXPECT_EQ(flow.state(), LearningFlowState::initial()) << "nothing but the video's end leaves the video";
  flow.videoCompleted(std::nullopt);
  EXPECT_EQ(flow.state().phase, LearningPhase::videoPlaying);

  flow.videoCompleted(selected.state());
  ASSERT_EQ(flow.state().phase, LearningPhase::notebookMode);
  ASSERT_EQ(flow.state().quizItems.size(), 3);
  // The parentheses make a list of three empty answers; braces would make a list holding the
  // single answer 3.
  EXPECT_EQ(flow.state().selectedAnswers, (QList<std::optional<int>>(3)));
  EXPECT_EQ(flow.state().notebookContent->shortQuestion, "Light travels in straight lines.");

  // Taken as a copy, so the next call cannot change the value it is compared with.
  const LearningFlowState notebook = flow.state();
  flow.videoCompleted(flowChapter("Other"));
  EXPECT_EQ(flow.state(), notebook) << "the notebook texts are not made again";

  flow.confirmNotebook();
  ASSERT_EQ(flow.state().phase, LearningPhase::quizMode);
  // Neither call may act here: the video has already ended, and question 0 has no answer yet.
  flow.videoCompleted(selected.state());
  flow.nextQuestion();
  EXPECT_EQ(flow.state().currentQuizIndex, 0) << "no next question before an answer";
  EXPECT_EQ(flow.state().phase, LearningPhase::quizMode);

  flow.selectAnswer(0);
  EXPECT_TRUE(flow.state().showFeedback);
  flow.selectAnswer(1);
  EXPECT_EQ(flow.state().currentSelectedAnswer(), 0) << "a shown answer cannot be changed";
  flow.nextQuestion();
  EXPECT_EQ(flow.state().currentQuizIndex, 1);
  EXPECT_FALSE(flow.state().showFeedback);
  flow.selectAnswer(2);  // wrong
  flow.nextQuestion();
  EXPECT_TRUE(flow.state().isLastQuestion());
  flow.selectAnswer(3);
  // Answering the last question stores nothing yet; the nextQuestion after it does.
  ASSERT_TRUE(resultKeys().isEmpty());

  const QDateTime finish(QDate(2025, 3, 14), QTime(9, 41, 27, 350));
  // The clock counts microseconds. The extra 208 must reach completedAt but not the storage key,
  // which is built from whole milliseconds.
  clock.clock.setNowMicros(finish.toMSecsSinceEpoch() * 1000 + 208);
  flow.nextQuestion();
  const LearningFlowState& done = flow.state();
  ASSERT_EQ(done.phase, LearningPhase::quizResult);
  ASSERT_TRUE(done.result.has_value());
  // The answers were 0, 2 and 3 against the right 0, 1 and 3, so two of three count.
  EXPECT_EQ(done.result->score, 2);
  EXPECT_EQ(done.result->total, 3);
  // The underscore of "Class_8" becomes a space in the result.
  EXPECT_EQ(done.result->className, "Class 8");
  EXPECT_EQ(done.result->chapterName, "Light");
  EXPECT_EQ(done.result->completedAt, kit::LocalDateTime(2025, 3, 14, 9, 41, 27, 350, 208));
  // The finished flow keeps the last question and its feedback instead of clearing them.
  EXPECT_TRUE(done.showFeedback);
  EXPECT_EQ(done.currentQuizIndex, 2);

  ASSERT_EQ(resultKeys(), QStringList{"quiz_" + QString::number(finish.toMSecsSinceEpoch())});
  const QVariant stored = results().get(resultKeys().first());
  ASSERT_EQ(stored.typeId(), QMetaType::QString) << "kept as JSON text, the form every reader decodes";
  EXPECT_EQ(QuizResult::fromStoredValue(stored), *done.result);

  // All four calls below are out of phase now. A nextQuestion that got through would store the
  // same quiz a second time.
  const LearningFlowState finished = flow.state();
  flow.nextQuestion();
  flow.selectAnswer(0);
  flow.confirmNotebook();
  flow.videoCompleted(selected.state());
  EXPECT_EQ(flow.state(), finished);
  EXPECT_EQ(resultKeys().size(), 1);

  flow.restartLesson();
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
}

TEST_F(LearningFlowTest, TwoQuizzesInOneMillisecondKeepTwoResultsTheLaterUnderTheLargerKey) {
  results().put("teaching_day_2025-03-14", 3);  // another subsystem's key in the same box
  // Nothing moves the fake clock between the rounds, so both finish in the same millisecond and
  // the second must take another key instead of overwriting the first. Round 0 ends on a wrong
  // answer and scores 2, round 1 scores 3, which tells the two stored results apart.
  for (int round = 0; round < 2; ++round) {
    flow.skipToQuiz(threeQuestionChapter());
    answerAll({0, 1, round == 0 ? 0 : 3});
  }
  const QStringList keys = resultKeys();
  ASSERT_EQ(keys.size(), 2);
  // Compared as text, which agrees with the order of the numbers as long as both keys have the
  // same number of digits.
  EXPECT_LT(keys[0], keys[1]);
  EXPECT_EQ(QuizResult::fromStoredValue(results().get(keys[0])).score, 2);
  EXPECT_EQ(QuizResult::fromStoredValue(results().get(keys[1])).score, 3);
  EXPECT_EQ(results().get("teaching_day_2025-03-14"), QVariant(qint64(3)));
}

TEST_F(LearningFlowTest, WithoutASelectedChapterTheResultCarriesThePlaceholderNames) {
  // The chapter passed here only supplies the quiz; the names are taken from the selection, which
  // is empty in this test.
  flow.skipToQuiz(flowChapter());
  ASSERT_EQ(flow.state().quizItems.size(), 5);
  answerAll({0, 0, 0, 0, 1});
  ASSERT_TRUE(flow.state().result.has_value());
  EXPECT_EQ(flow.state().result->className, "Class");
  EXPECT_EQ(flow.state().result->subject, "Subject");
  EXPECT_EQ(flow.state().result->chapterName, "Chapter");
  EXPECT_EQ(flow.state().result->score, 4);
  EXPECT_EQ(flow.state().result->total, 5);
}

TEST_F(LearningFlowTest, AFailedSaveStillShowsTheResultAndTellsTheLog) {
  // Pointing the store at a fresh directory leaves the result box unopened, so the write at the
  // end of the quiz fails while the flow must still reach its result.
  kit::BoxStore::instance().init(lumora::test::freshDir("no-quiz-box"));  // no box open
  lumora::test::LogCapture log(AppLogger::instance());
  flow.skipToQuiz(threeQuestionChapter());
  answerAll({0, 1, 3});
  ASSERT_EQ(flow.state().phase, LearningPhase::quizResult);
  EXPECT_EQ(flow.state().result->score, 3);
  EXPECT_TRUE(log.has(kit::LogLevel::Warning, "[LearningFlowNotifier] The quiz result was not saved"));
}

TEST_F(LearningFlowTest, SkipToQuizStartsAFreshQuizFromAnyPhase) {
  // Without a chapter there is nothing to ask, so the flow stays where it is.
  flow.skipToQuiz(std::nullopt);
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
  flow.skipToQuiz(threeQuestionChapter());
  answerAll({1, 0, 0});
  ASSERT_EQ(flow.state().phase, LearningPhase::quizResult);
  // Called from the result phase, so the index, the feedback and the three old answers all have to
  // be cleared.
  flow.skipToQuiz(threeQuestionChapter());
  EXPECT_EQ(flow.state().phase, LearningPhase::quizMode);
  EXPECT_EQ(flow.state().currentQuizIndex, 0);
  EXPECT_FALSE(flow.state().showFeedback);
  EXPECT_EQ(flow.state().selectedAnswers, (QList<std::optional<int>>(3)));
  EXPECT_EQ(flow.state().score(), 0);
}

TEST_F(LearningFlowTest, RestoreFromSessionClampsTheQuestionAndForgetsTheAnswers) {
  struct Case {
    LearningPhase phase;
    int index;
    int shown;
  };
  // Five items have the indexes 0 to 4, so 7 becomes 4 and -2 becomes 0. In the notebook phase the
  // index is dropped, so 3 gives 0.
  for (const Case& c : {Case{LearningPhase::quizMode, 7, 4}, Case{LearningPhase::quizMode, -2, 0},
                        Case{LearningPhase::quizMode, 3, 3}, Case{LearningPhase::notebookMode, 3, 0}}) {
    // Leaves another quiz with an answer and its feedback showing, so that anything the restore
    // does not replace would be noticed.
    flow.skipToQuiz(threeQuestionChapter());
    flow.selectAnswer(0);
    flow.restoreFromSession(flowChapter(), c.phase, c.index);
    EXPECT_EQ(flow.state().phase, c.phase);
    EXPECT_EQ(flow.state().quizItems.size(), 5);
    EXPECT_EQ(flow.state().currentQuizIndex, c.shown) << c.index;
    ASSERT_NE(flow.state().currentItem(), nullptr);
    EXPECT_EQ(flow.state().selectedAnswers, (QList<std::optional<int>>(5)));
    EXPECT_FALSE(flow.state().showFeedback);
    EXPECT_TRUE(flow.state().notebookContent.has_value());
  }
  // Resumed at the fourth of five, at most two can be right.
  flow.restoreFromSession(flowChapter(), LearningPhase::quizMode, 3);
  answerAll({0, 0});
  EXPECT_EQ(flow.state().result->score, 2);

  const LearningFlowState shown = flow.state();
  // A result cannot be resumed, so the state stays as it was; the video phase below gives the
  // initial state whatever the index.
  flow.restoreFromSession(flowChapter(), LearningPhase::quizResult, 0);
  EXPECT_EQ(flow.state(), shown);
  flow.restoreFromSession(flowChapter(), LearningPhase::videoPlaying, 2);
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
}

TEST_F(LearningFlowTest, OnlyAChangeOfTheSelectedChaptersIdResetsTheFlow) {
  selected.select(flowChapter());
  flow.skipToQuiz(flowChapter());
  const LearningFlowState quiz = flow.state();
  ChapterContent samePlaceElsewhere = flowChapter();
  // Only the folder differs. Class, subject and name are the same, so the id is too and the
  // running quiz survives.
  samePlaceElsewhere.chapterPath = "/e/Class_8/Science/Force_and_Pressure";
  selected.select(samePlaceElsewhere);
  EXPECT_EQ(flow.state(), quiz);

  selected.select(flowChapter("Light"));
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
  flow.skipToQuiz(flowChapter());
  selected.select(std::nullopt);
  EXPECT_EQ(flow.state(), LearningFlowState::initial());
  flow.skipToQuiz(flowChapter());
  selected.select(std::nullopt);
  EXPECT_EQ(flow.state().phase, LearningPhase::quizMode) << "none again is no change";
}

TEST_F(LearningFlowTest, TheProvidedFlowFollowsTheProvidedSelectionButNotTheChapterSelectedAtItsStart) {
  kit::ProviderContainer container;
  container.read(selectedChapterProvider).select(flowChapter());
  // The flow is first read after a chapter was selected, and that earlier selection must not count
  // as a change later on.
  LearningFlowNotifier& provided = container.read(learningFlowProvider);
  provided.skipToQuiz(flowChapter());
  container.read(selectedChapterProvider).select(flowChapter());
  EXPECT_EQ(provided.state().phase, LearningPhase::quizMode);
  container.read(selectedChapterProvider).select(flowChapter("Light"));
  EXPECT_EQ(provided.state().phase, LearningPhase::videoPlaying);
}

TEST(LearningPhaseTest, PhaseNamesRoundTrip) {
  for (LearningPhase p : {LearningPhase::videoPlaying, LearningPhase::notebookMode, LearningPhase::quizMode,
                          LearningPhase::quizResult}) {
    EXPECT_EQ(learningPhaseFromName(learningPhaseName(p)), p);
  }
  // The name is matched with its exact case, so a capital Q yields no phase.
  EXPECT_EQ(learningPhaseName(LearningPhase::quizMode), "quizMode");
  EXPECT_EQ(learningPhaseFromName("QuizMode"), std::nullopt);
}

}  // namespace
