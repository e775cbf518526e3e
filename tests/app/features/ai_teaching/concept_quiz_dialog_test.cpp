/*
 * Drives the concept quiz dialog under a fake clock, from opening to its score. For each question
 * the dialog counts down ten seconds, then lets the answer be shown, then takes a mark, and the
 * last mark ends the quiz. The task from showConceptQuiz gives a score only for a finished quiz,
 * while the marks reach TeachingDayLog however the quiz ends. The tests check both results, and
 * several also check that no timer outlives the dialog.
 */
#include "features/ai_teaching/presentation/concept_quiz_dialog.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "features/ai_teaching/domain/teaching_day_log.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_chip.h"

#include "dialog_window_fixture.h"

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using lumora::test::drainEvents;

// One question per level, in the order the header chip is expected to name them.
QList<QuizQA> threeQuestions() {
  return {{"What do plants make their food with?", "Sunlight", "easy"},
          {"Which gas do leaves take in?", "Carbon dioxide", "medium"},
          {"What gives leaves their colour?", "Chlorophyll", "hard"}};
}

class ConceptQuizDialogTest : public ai_teaching_test::DialogWindowTest {
 protected:
  // Opens the quiz and returns its unfinished task. Draining the events puts the dialog on screen,
  // so shown() can find it straight away. The test awaits the task only after it has brought the
  // quiz to an end.
  QCoro::Task<std::optional<ConceptQuizScore>> start(QList<QuizQA> questions = threeQuestions()) {
    auto task = showConceptQuiz(window.get(), "Photosynthesis", std::move(questions));
    drainEvents();
    return task;
  }
  static QuizDialog* shown() { return shownDialog<QuizDialog>(); }
  // Checks first that a real user could click the widget, since a click on a disabled button would
  // do nothing and the test would fail later for a less clear reason. A failed ASSERT here leaves
  // only this helper, not the test that called it.
  void tap(QWidget* w) {
    ASSERT_TRUE(w->isVisible());
    ASSERT_TRUE(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton);
    drainEvents();
  }
  // Waits out the countdown, checking that the answer stays hidden until it ends, then reveals it.
  void thinkAndReveal(QuizDialog* d) {
    // Call this only on a question that has just come up: it expects the full ten seconds still to
    // run.
    EXPECT_EQ(d->state().thinkSecondsLeft, 10);
    // Nine steps of one second, with the button disabled after each one. The text then ends in
    // "(1)", and the tenth second below brings the count to 0.
    for (int s = 1; s < 10; ++s) {
      fake.clock.advance(1s);
      EXPECT_FALSE(d->showAnswerButton()->isEnabled()) << "after " << s << " s";
    }
    EXPECT_TRUE(d->thinkText()->text().endsWith("(1)"));
    fake.clock.advance(1s);
    EXPECT_EQ(d->state().thinkSecondsLeft, 0);
    EXPECT_FALSE(d->thinkText()->isVisible());
    tap(d->showAnswerButton());
    EXPECT_TRUE(d->state().revealed);
    EXPECT_TRUE(d->answerBox()->isVisible());
  }
  // Only works after the answer is revealed, because the mark buttons are hidden until then and
  // tap() checks that they are visible.
  void mark(QuizDialog* d, bool right) { tap(right ? d->rightButton() : d->revisionButton()); }
  kit::Box& box() { return kit::BoxStore::instance().box("quiz_results"); }

  kit::ScopedFakeClock fake;
};

// Marks right, wrong, right, which gives 2 out of 3 and 2 stars. No language is set, and the texts
// are expected in Hindi.
TEST_F(ConceptQuizDialogTest, AFinishedQuizReturnsItsScoreAndRecordsItOnce) {
  auto task = start();
  QuizDialog* d = shown();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->headerChip()->text(), "🎯 झटपट क्विज़ · 1/3 · आसान");
  EXPECT_EQ(d->questionText()->text(), "What do plants make their food with?");
  EXPECT_EQ(d->thinkText()->text(), "🤔 सोचो… मन में जवाब बोलो (10)");
  EXPECT_FALSE(d->answerBox()->isVisible());
  EXPECT_FALSE(d->rightButton()->isVisible());

  thinkAndReveal(d);
  EXPECT_EQ(d->answerText()->text(), "Sunlight");
  mark(d, true);
  EXPECT_EQ(d->headerChip()->text(), "🎯 झटपट क्विज़ · 2/3 · मध्यम");
  // The next question starts hidden again, with its own countdown.
  EXPECT_FALSE(d->state().revealed);
  thinkAndReveal(d);
  mark(d, false);
  EXPECT_EQ(d->headerChip()->text(), "🎯 झटपट क्विज़ · 3/3 · कठिन");
  thinkAndReveal(d);
  mark(d, true);

  EXPECT_EQ(lumora::test::await(std::move(task)), (ConceptQuizScore{2, 3}));
  drainEvents();
  EXPECT_EQ(shown(), nullptr);
  // Exactly 2 and 3 also show that the result was written once; a second write would give 4 and 6.
  const TeachingDayLog::Today today = TeachingDayLog::today();
  EXPECT_EQ(today.right, 2);
  EXPECT_EQ(today.total, 3);
  EXPECT_EQ(today.stars, 2);
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
}

// Two of three questions are marked, one of them right, before the quiz is ended in each of three
// ways. The caller gets no score, but the day log still has 1 out of 2.
TEST_F(ConceptQuizDialogTest, AQuizEndedEarlyRecordsTheQuestionsMarkedSoFar) {
  enum class End { skip, idle, escape };
  for (End end : {End::skip, End::idle, End::escape}) {
    // The day log adds up, so without this the second round would read 2 out of 4.
    box().clear();
    auto task = start();
    QuizDialog* d = shown();
    ASSERT_TRUE(d);
    thinkAndReveal(d);
    mark(d, true);
    thinkAndReveal(d);
    mark(d, false);
    switch (end) {
      case End::skip: tap(d->skipButton()); break;
      case End::idle:
        // The idle limit is 60 s from the last tap. The third question's countdown runs out within
        // this time, and that doesn't count as use.
        fake.clock.advance(59s);
        ASSERT_EQ(shown(), d) << "still open a second before the limit";
        fake.clock.advance(1s);
        break;
      case End::escape: QTest::keyClick(d, Qt::Key_Escape); break;
    }
    EXPECT_EQ(lumora::test::await(std::move(task)), std::nullopt);
    drainEvents();
    EXPECT_EQ(shown(), nullptr);
    const TeachingDayLog::Today today = TeachingDayLog::today();
    EXPECT_EQ(today.right, 1) << static_cast<int>(end);
    EXPECT_EQ(today.total, 2) << static_cast<int>(end);
    EXPECT_EQ(fake.clock.pendingTimers(), 0);
  }
}

// The quiz stays open for 160 s in all, well over the limit, because no gap between two taps
// reaches 60 s until the last.
TEST_F(ConceptQuizDialogTest, EveryUseRestartsTheIdleLimit) {
  auto task = start();
  QuizDialog* d = shown();
  ASSERT_TRUE(d);
  fake.clock.advance(50s);
  tap(d->showAnswerButton());  // the countdown ended 40 s ago
  fake.clock.advance(50s);
  ASSERT_EQ(shown(), d);
  mark(d, true);
  fake.clock.advance(59s);
  ASSERT_EQ(shown(), d);
  fake.clock.advance(1s);
  EXPECT_EQ(lumora::test::await(std::move(task)), std::nullopt);
  EXPECT_EQ(TeachingDayLog::today().total, 1);
}

TEST_F(ConceptQuizDialogTest, OpeningAndSkippingRecordsNothing) {
  auto task = start();
  QuizDialog* d = shown();
  ASSERT_TRUE(d);
  fake.clock.advance(10s);
  tap(d->showAnswerButton());
  tap(d->skipButton());
  EXPECT_EQ(lumora::test::await(std::move(task)), std::nullopt);
  EXPECT_EQ(TeachingDayLog::today(), TeachingDayLog::Today{});
  // Not even a zero is stored: with no question marked, the box gets no keys.
  EXPECT_TRUE(box().keys().isEmpty());
}

TEST_F(ConceptQuizDialogTest, AOneQuestionQuizInEnglishAndItsSkipTooltip) {
  AppLocale::setHindi(false);
  auto task = start({{"Q", "A", "hard"}});
  QuizDialog* d = shown();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->headerChip()->text(), "🎯 Quick Quiz · 1/1 · Hard");
  EXPECT_EQ(d->thinkText()->text(), "🤔 Think… say the answer in your mind (10)");
  EXPECT_EQ(d->skipButton()->toolTip(), "Skip");
  EXPECT_EQ(d->showAnswerButton()->label(), "Show answer");
  EXPECT_LE(d->width(), 640);
  thinkAndReveal(d);
  EXPECT_EQ(d->rightButton()->label(), "Class got it right");
  EXPECT_EQ(d->revisionButton()->label(), "Needs revision");
  mark(d, false);
  // A finished quiz with nothing right is still a score, 0 out of 1, and not the nullopt of a quiz
  // that was broken off.
  EXPECT_EQ(lumora::test::await(std::move(task)), (ConceptQuizScore{0, 1}));
  EXPECT_EQ(TeachingDayLog::today().total, 1);
}

// The dialog is built directly here, so time can pass before it is shown. Those 15 s leave the
// count at 10, and the 3 s after show() bring it to 7.
TEST_F(ConceptQuizDialogTest, TheCountdownStandsStillWhileTheDialogIsNotShown) {
  QuizDialog dialog("Light", {{"Q", "A", "easy"}});
  fake.clock.advance(15s);
  EXPECT_EQ(dialog.state().thinkSecondsLeft, 10);
  dialog.show();
  fake.clock.advance(3s);
  EXPECT_EQ(dialog.state().thinkSecondsLeft, 7);
}

TEST_F(ConceptQuizDialogTest, AQuizThatGoesAwayWithItsWindowGivesNoneAndKeepsItsMarks) {
  auto task = start();
  QuizDialog* d = shown();
  ASSERT_TRUE(d);
  thinkAndReveal(d);
  mark(d, true);
  // Destroys the window under the open quiz, so d must not be used from here on. The waiting task
  // still has to end, or its caller would wait forever.
  window.reset();
  EXPECT_EQ(lumora::test::await(std::move(task)), std::nullopt);
  EXPECT_EQ(TeachingDayLog::today().right, 1);
  EXPECT_EQ(TeachingDayLog::today().total, 1);
  EXPECT_EQ(fake.clock.pendingTimers(), 0);
}

// The task ends without a dialog, so a caller with no questions can await it like any other.
TEST_F(ConceptQuizDialogTest, AnEmptyListOpensNothing) {
  EXPECT_EQ(lumora::test::await(start({})), std::nullopt);
  EXPECT_EQ(shown(), nullptr);
}

}  // namespace
