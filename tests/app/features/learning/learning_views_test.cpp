/*
 * Puts the notebook page, the quiz widget and the result screen into real windows and checks their
 * texts, marks and colours. QuizEngineWidget reads the flow from the provider container: a tap
 * changes the flow, and the widget then rebuilds itself as a question, a result or nothing.
 * NotebookModeWidget and QuizResultScreen only get values and a callback, so they can also be
 * tested alone. Rebuilding needs the event loop, so events are drained after each tap or flow
 * change and before the widget is read. The last test saves pictures of the whole path.
 */
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/learning/presentation/providers/learning_flow_notifier.h"
#include "features/learning/presentation/widgets/notebook_mode_widget.h"
#include "features/learning/presentation/widgets/quiz_engine_widget.h"
#include "features/learning/presentation/widgets/quiz_result_screen.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "kit/clock.h"
#include "shared/widgets/answer_choice.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/score_ring.h"
#include "shared/widgets/stat_bubble.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using lumora::test::drainEvents;
using lumora::test::showInWindow;

ChapterContent viewChapter(const QString& name = "Force_and_Pressure") {
  return ChapterContent{"Class_8", "Science", name, "/c/Class_8/Science/" + name};
}

// The options are taken by value so they can be moved into the question; correct is a position in
// that list, counted from 0.
QuizQuestion viewQuestion(const QString& text, QStringList options, int correct) {
  QuizQuestion q;
  q.question = text;
  q.options = std::move(options);
  q.correctIndex = correct;
  return q;
}

// True/false (True right), then two multiple-choice questions (B right, D right).
ChapterContent threeQuestions() {
  ChapterContent c = viewChapter("Light");
  c.questions = {
      viewQuestion("Light travels in straight lines.", {"True", "False"}, 0),
      viewQuestion("Which of these is a natural source of light?", {"Moon", "Sun", "Mirror", "Glass"}, 1),
      viewQuestion("Which material lets light pass through?", {"Wood", "Stone", "Iron", "Glass"}, 3)};
  return c;
}

// Turns a theme token into the QColor the widgets report, so that both sides of a comparison have
// the same type.
QColor tokenColor(QRgb token) {
  return AppColors::color(token);
}

class LearningViewsTest : public lumora::test::AppTestDevice {
 protected:
  // The notifier comes from the same container the quiz widget is given, so a change made here
  // shows in the widget.
  LearningFlowNotifier& flow() { return read(learningFlowProvider); }

  // Keep the returned window for as long as the view is used; the tests hold only a plain pointer
  // to the view.
  std::unique_ptr<QWidget> show(QWidget* view, QSize size = {1280, 720}) {
    auto window = showInWindow(view, size.width(), size.height());
    drainEvents();
    return window;
  }
  // Draining after the click lets the widget rebuild. Buttons and answers fetched before a tap may
  // be gone afterwards, so fetch them again.
  void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    drainEvents();
  }
};

TEST_F(LearningViewsTest, TheNotebookPageShowsThePathTheThreeCardsAndRunsItsButton) {
  int confirmed = 0;
  // The page does not touch the flow itself; it only runs the callback, which is counted here.
  auto* page =
      new NotebookModeWidget(NotebookContent{"A definition that is long enough.", "Short?", "Important?"},
                             viewChapter(), [&confirmed] { ++confirmed; });
  auto window = show(page);
  EXPECT_EQ(page->headerPath(), "Class 8  ›  Science  ›  Force and Pressure");
  QStringList titles;
  // Collects the titles in child order, so this also checks the order of the cards.
  for (BrandSection* card : page->findChildren<BrandSection*>("notebookCard"))
    titles << card->titleText()->text();
  EXPECT_EQ(titles, (QStringList{"परिभाषा", "लघु उत्तरीय प्रश्न", "महत्वपूर्ण प्रश्न"}));
  EXPECT_EQ(page->confirmButton()->label(), "✅  मैंने नोटबुक में लिख लिया");
  // The page is already open, so its texts have to follow the change of language without being
  // built again by the test.
  AppLocale::setHindi(false);
  drainEvents();
  EXPECT_EQ(page->confirmButton()->label(), "✅  Start Quiz");
  titles.clear();
  for (BrandSection* card : page->findChildren<BrandSection*>("notebookCard"))
    titles << card->titleText()->text();
  EXPECT_EQ(titles, (QStringList{"Definition", "Short Question", "Important Question"}));
  tap(page->confirmButton());
  EXPECT_EQ(confirmed, 1);

  // Without a chapter there is no path to show and a fixed sentence takes its place, in English
  // because the language was switched above.
  NotebookModeWidget alone(NotebookContent{}, std::nullopt, [] {});
  EXPECT_EQ(alone.headerPath(), "AI Teacher has prepared your notes");
}

TEST_F(LearningViewsTest, TheHeaderCountsQuestionsAndWholePercents) {
  flow().skipToQuiz(viewChapter());  // the five template items
  auto* quiz = new QuizEngineWidget(*container, viewChapter());
  auto window = show(quiz);
  ASSERT_EQ(quiz->shown(), QuizEngineWidget::Shown::question);
  EXPECT_EQ(quiz->progressLabel(), "Q 1 of 5");
  // The percentage counts the question being shown: the first of five gives 1/5, or 20%.
  EXPECT_EQ(quiz->percentLabel(), "20% complete");
  EXPECT_EQ(quiz->scoreLabel(), "Score: 0");
  EXPECT_EQ(quiz->typeLabel(), "MCQ");
  ASSERT_EQ(quiz->answers().size(), 4);
  // Answers are lettered by position, so the third one leads with C.
  EXPECT_EQ(quiz->answers()[2]->lead(), "C");

  flow().skipToQuiz(threeQuestions());
  drainEvents();
  EXPECT_EQ(quiz->progressLabel(), "Q 1 of 3");
  // One of three is 33.3%, shown without its fraction.
  EXPECT_EQ(quiz->percentLabel(), "33% complete");
  EXPECT_EQ(quiz->typeLabel(), "True / False");
  // Index 2 is the third of three questions, so the header reads 100% before that question is
  // answered.
  flow().restoreFromSession(threeQuestions(), LearningPhase::quizMode, 2);
  drainEvents();
  EXPECT_EQ(quiz->percentLabel(), "100% complete");
  // Index 28 is question 29 of 100. In doubles 0.29 times 100 comes out just below 29, so simply
  // cutting off the fraction would show 28%.
  EXPECT_EQ(QuizEngineWidget::percentText(28, 100), "29% complete");

  // Back in the video phase there is no question and no result, so the widget empties itself.
  flow().reset();
  drainEvents();
  EXPECT_EQ(quiz->shown(), QuizEngineWidget::Shown::nothing);
  EXPECT_TRUE(quiz->answers().isEmpty());
}

TEST_F(LearningViewsTest, AnAnswerLocksTheQuestionShowsTheExplanationAndTheWayOn) {
  flow().skipToQuiz(viewChapter());
  auto* quiz = new QuizEngineWidget(*container, std::nullopt);
  auto window = show(quiz);
  // The way on and the explanation exist only after an answer; until then both getters return
  // null.
  EXPECT_EQ(quiz->nextButton(), nullptr);
  EXPECT_EQ(quiz->explanationBox(), nullptr);
  for (AnswerChoice* a : quiz->answers()) EXPECT_TRUE(a->responds());

  tap(quiz->answers()[1]);  // wrong: the template's right answer is the first
  ASSERT_TRUE(flow().state().showFeedback);
  for (AnswerChoice* a : quiz->answers()) EXPECT_FALSE(a->responds());
  // After a wrong tap the right answer is marked as well as the tapped one, and the others stay
  // unmarked.
  EXPECT_EQ(quiz->answers()[0]->mark(), AnswerMark::right);
  EXPECT_EQ(quiz->answers()[1]->mark(), AnswerMark::wrong);
  EXPECT_EQ(quiz->answers()[2]->mark(), AnswerMark::none);
  ASSERT_NE(quiz->explanationBox(), nullptr);
  EXPECT_EQ(quiz->explanationBox()->titleText()->text(), "❌  Incorrect");
  ASSERT_NE(quiz->nextButton(), nullptr);
  EXPECT_EQ(quiz->nextButton()->label(), "Next Question");
  tap(quiz->answers()[0]);
  EXPECT_EQ(flow().state().currentSelectedAnswer(), 1) << "a tap after the answer changes nothing";

  // Questions 2 to 5 are answered right. Button and answers are fetched anew in each turn, because
  // moving on removes the button until the next answer.
  for (int question = 1; question < 5; ++question) {
    tap(quiz->nextButton());
    ASSERT_EQ(flow().state().currentQuizIndex, question);
    EXPECT_EQ(quiz->nextButton(), nullptr);
    tap(quiz->answers()[0]);
  }
  EXPECT_EQ(quiz->explanationBox()->titleText()->text(), "✅  Correct!");
  // The first answer was wrong and the other four right. Four of five is 80%, which gives the
  // grade A checked below.
  EXPECT_EQ(quiz->scoreLabel(), "Score: 4");
  EXPECT_EQ(quiz->nextButton()->label(), "Finish Quiz");
  tap(quiz->nextButton());
  ASSERT_EQ(quiz->shown(), QuizEngineWidget::Shown::result);
  EXPECT_EQ(quiz->resultScreen()->gradeText(), "Grade A");
}

TEST_F(LearningViewsTest, TrueFalseMarkingFillsTheRightButtonGreenAndAWrongTapRedOver180Ms) {
  // Created before the widget, so the colour change runs on fake time and can be stopped halfway.
  kit::ScopedFakeClock clock;
  flow().skipToQuiz(threeQuestions());
  auto* quiz = new QuizEngineWidget(*container, std::nullopt);
  auto window = show(quiz);
  ASSERT_EQ(quiz->answers().size(), 2);
  AnswerChoice* trueButton = quiz->answers()[0];
  AnswerChoice* falseButton = quiz->answers()[1];
  // The tick and the cross belong to the labels from the start; they are not marks for a given
  // answer.
  EXPECT_EQ(trueButton->label(), "True ✓");
  EXPECT_EQ(falseButton->label(), "False ✗");
  const QColor white(Qt::white);
  EXPECT_EQ(trueButton->surfaceColor(), white);

  tap(trueButton);
  // Half of the 180 ms, so the colour must have left white without having reached green.
  clock.clock.advance(std::chrono::milliseconds(90));
  const QColor halfway = trueButton->surfaceColor();
  EXPECT_NE(halfway, white);
  EXPECT_NE(halfway, tokenColor(AppColors::success));
  clock.clock.advance(std::chrono::milliseconds(110));  // the frame after 180 ms
  EXPECT_EQ(trueButton->surfaceColor(), tokenColor(AppColors::success));
  EXPECT_EQ(falseButton->surfaceColor(), white) << "a right answer fills only the tapped button";

  flow().skipToQuiz(threeQuestions());
  drainEvents();
  // The new quiz has its own buttons, so the pointers from the first round must not be used any
  // more.
  trueButton = quiz->answers()[0];
  falseButton = quiz->answers()[1];
  tap(falseButton);
  clock.clock.advance(std::chrono::milliseconds(200));
  // A wrong tap fills two buttons, the tapped one red and the right one green.
  EXPECT_EQ(falseButton->mark(), AnswerMark::wrong);
  EXPECT_EQ(falseButton->surfaceColor(), tokenColor(AppColors::danger));
  EXPECT_EQ(trueButton->mark(), AnswerMark::right);
  EXPECT_EQ(trueButton->surfaceColor(), tokenColor(AppColors::success));
}

TEST_F(LearningViewsTest, TheResultScreenShowsPercentGradeColourCountsAndTheSavedNote) {
  kit::ScopedFakeClock clock;
  // Set from a local date and time, because the note on the result screen shows local time.
  clock.clock.setNowMicros(QDateTime(QDate(2025, 3, 14), QTime(9, 41, 27, 350)).toMSecsSinceEpoch() * 1000);
  flow().skipToQuiz(threeQuestions());
  auto* quiz = new QuizEngineWidget(*container, threeQuestions());
  auto window = show(quiz);
  for (int answer : {0, 1, 0}) {  // the last one wrong
    tap(quiz->answers()[answer]);
    tap(quiz->nextButton());
  }
  ASSERT_EQ(quiz->shown(), QuizEngineWidget::Shown::result);
  QuizResultScreen* result = quiz->resultScreen();
  // Two of three is 66.7%, cut to 66 and not rounded to 67. It lies in the band from 60% for grade
  // C.
  EXPECT_EQ(result->ring()->centreText(), "66%");
  EXPECT_EQ(result->gradeText(), "Grade C");
  EXPECT_EQ(result->ring()->color(), tokenColor(AppColors::warningDark));
  QStringList bubbles;
  for (StatBubble* b : result->bubbles()) bubbles << b->value() + " " + b->label();
  EXPECT_EQ(bubbles, (QStringList{"2 Correct", "1 Wrong", "3 Total Q"}));
  // Day and month are written without a leading zero, the hour and the minute with one.
  EXPECT_EQ(result->savedNote(), "Result saved  ·  14/3/2025  09:41");

  // Restarting returns the flow to the video, for which the quiz widget has nothing to show.
  tap(result->restartButton());
  EXPECT_EQ(flow().state(), LearningFlowState::initial());
  EXPECT_EQ(quiz->shown(), QuizEngineWidget::Shown::nothing);
}

TEST_F(LearningViewsTest, ResultColoursAndTheNoteFollowTheirRules) {
  struct Case {
    int score, total;
    const char* percent;
    QRgb color;
  };
  // One case for each colour band, with 90%, 70% and 50% right on a lower bound. 0 of 0 must give
  // 0% instead of dividing by zero, and 29 of 100 must not slip to 28%.
  for (const Case& c : {Case{0, 0, "0%", AppColors::danger}, Case{9, 10, "90%", AppColors::successDark},
                        Case{7, 10, "70%", AppColors::success}, Case{1, 2, "50%", AppColors::warningDark},
                        Case{29, 100, "29%", AppColors::danger}}) {
    QuizResultScreen screen(
        QuizResult{"Class", "Subject", "Chapter", c.score, c.total, kit::LocalDateTime(2025, 3, 5, 9, 7)},
        [] {});
    EXPECT_EQ(screen.ring()->centreText(), c.percent);
    EXPECT_EQ(screen.ring()->color(), tokenColor(c.color)) << c.score << " of " << c.total;
    EXPECT_EQ(screen.savedNote(), "Result saved  ·  5/3/2025  09:07");
  }
  QuizResultScreen none(QuizResult{"Class", "Subject", "Chapter", 0, 0, kit::LocalDateTime(2025, 3, 5)},
                        [] {});
  EXPECT_EQ(none.gradeText(), "Grade F");
}

// Pictures for a person to look at: the notebook page, a question with its feedback and the result, in both
// languages, at 1280 by 720 and on a smart board. The chapter has a summary and no questions, so the page and
// the quiz show the template texts with their explanations.
TEST_F(LearningViewsTest, SavesPicturesOfTheNotebookAQuestionAndTheResult) {
  struct Mode {
    const char* name;
    QSize size;
  };
  const Mode modes[] = {{"standard", {1280, 720}}, {"smartBoard", {1920, 1080}}};
  ChapterContent chapter = viewChapter("Force_and_Pressure");
  chapter.summary =
      "Force is a push or a pull on an object. A force can change the speed, direction or shape of an "
      "object, and pressure is the force acting on a unit area of a surface.";
  // Selected once before the loop, since a change of the selected chapter resets the flow.
  read(selectedChapterProvider).select(chapter);
  for (const Mode& mode : modes) {
    // Stored before the widgets of this round are built, so that they are laid out for the mode.
    settings().put("ui_display_mode", QString::fromLatin1(mode.name));
    for (bool hindi : {false, true}) {
      AppLocale::setHindi(hindi);
      const QString suffix = QStringLiteral("%1_%2").arg(mode.name, hindi ? "hi" : "en");
      // The round before ended in the result phase, where videoCompleted does nothing, so the flow
      // has to go back to the video first.
      flow().reset();
      flow().videoCompleted(chapter);
      auto* notebook = new NotebookModeWidget(*flow().state().notebookContent, chapter,
                                              [this] { flow().confirmNotebook(); });
      auto notebookWindow = show(notebook, mode.size);
      EXPECT_FALSE(lumora::test::savePicture(*notebookWindow, "learning/notebook_" + suffix).isEmpty());
      // Runs the callback above, which moves the flow to the quiz that the next widget shows.
      tap(notebook->confirmButton());
      // The notebook page is finished with here, and its pointer is not used again.
      notebookWindow.reset();

      auto* quiz = new QuizEngineWidget(*container, chapter);
      auto quizWindow = show(quiz, mode.size);
      tap(quiz->answers()[1]);  // wrong, so both markings and the red explanation show
      // No fake clock is set in this test, so the colour change needs real time to end before the
      // picture is taken.
      lumora::test::waitForEasing();
      EXPECT_FALSE(lumora::test::savePicture(*quizWindow, "learning/question_feedback_" + suffix).isEmpty());
      tap(quiz->nextButton());
      tap(quiz->answers()[1]);  // "False" on a true/false question whose answer is True
      lumora::test::waitForEasing();
      EXPECT_FALSE(
          lumora::test::savePicture(*quizWindow, "learning/question_true_false_" + suffix).isEmpty());
      // Two of the five template questions are answered already. Each turn moves on and answers
      // one more, and the tap after the loop finishes the quiz.
      for (int answer : {0, 0, 0}) {
        tap(quiz->nextButton());
        tap(quiz->answers()[answer]);
      }
      tap(quiz->nextButton());
      ASSERT_EQ(quiz->shown(), QuizEngineWidget::Shown::result);
      drainEvents(10);
      EXPECT_FALSE(lumora::test::savePicture(*quizWindow, "learning/result_" + suffix).isEmpty());
    }
  }
}

}  // namespace
