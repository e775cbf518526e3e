// The lesson player over the course page: cards spoken one by one, the quiz and its marking, and what a
// finished (or abandoned) quiz leaves in the progress.
#include "core/navigation/back_request.h"

#include "english_lab_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace english_lab_test;

// The tests reach the player by its row on the course page and drive it by its buttons, with the
// clock moved by hand after each answer.
class EnglishLessonPlayerTest : public EnglishLabTest {
 protected:
  // From the first card to the quiz by "Next" and "Take quiz".
  void toQuiz(LessonPlayerPage* player) {
    while (player->view() == LessonPlayerPage::View::card) press(button(player, "cardNext"));
  }
  // Taps the right option (or the first wrong one) of the question shown, then lets the pause pass.
  void answer(LessonPlayerPage* player, bool right) {
    // Options are shuffled, so the right one is found by its English text. The comparison with
    // `right` makes one loop serve both: it stops at the match, or at the first option that does
    // not match.
    const QString wanted = player->quizItems().at(static_cast<size_t>(player->quizPosition())).english;
    for (int k = 0; k < player->optionButtons().size(); ++k) {
      if ((player->options().at(static_cast<size_t>(k)).english == wanted) == right) {
        player->optionButtons().at(k)->click();
        break;
      }
    }
    // The next question comes up when the pause is over; without this the following tap would fall
    // on the question already answered and be ignored.
    pause();
  }
  void playThrough(int levelNumber, int lessonPosition, int rightAnswers) {
    LessonPlayerPage* player = openLesson(levelNumber, lessonPosition);
    ASSERT_TRUE(player);
    toQuiz(player);
    // The right answers come first: with 2 the answers are right, right, wrong.
    for (int q = 0; q < 3; ++q) answer(player, q < rightAnswers);
    ASSERT_EQ(player->view(), LessonPlayerPage::View::completed);
    press(button(player, "lessonContinue"));
  }
};

TEST_F(EnglishLessonPlayerTest, CardsOfferBackOnlyAfterTheFirstAndTheQuizAfterTheLast) {
  AppLocale::setHindi(false);
  LessonPlayerPage* player = openLesson(2, 3);  // "I have…", 4 cards
  ASSERT_TRUE(player);
  const EnglishLesson& cards = lesson(2, 3);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(player->cardPosition(), i);
    EXPECT_EQ(player->findChild<AppText*>("cardEnglish")->text(),
              cards.cards[static_cast<size_t>(i)].english);
    EXPECT_EQ(player->findChild<AppText*>("cardPlace")->text(),
              QString("Card %1 of 4 — listen and repeat aloud").arg(i + 1));
    EXPECT_EQ(button(player, "cardBack") != nullptr, i > 0);
    EXPECT_EQ(button(player, "cardNext")->button()->label(), i == 3 ? "Take quiz" : "Next");
    // The last card is left standing, so that "Back" can be tried from it: from 3 to 2, forward to
    // 3, and the next press opens the quiz.
    if (i < 3) press(button(player, "cardNext"));
  }
  press(button(player, "cardBack"));
  EXPECT_EQ(player->cardPosition(), 2);
  press(button(player, "cardNext"));
  press(button(player, "cardNext"));
  EXPECT_EQ(player->view(), LessonPlayerPage::View::quiz);
  EXPECT_EQ(player->findChild<AppText*>("quizPlace")->text(), "Quiz 1 of 3");
}

TEST_F(EnglishLessonPlayerTest, TheEngineSpeaksOnlyTheEnglishOfEachCardInTheSlowerRate) {
  LessonPlayerPage* player = openLesson(1, 1);  // "Family"
  ASSERT_TRUE(player);
  const EnglishLesson& family = lesson(1, 1);
  press(button(player, "cardNext"));
  press(button(player, "listenAgain"));
  press(button(player, "cardBack"));
  // Opening the lesson speaks the first card by itself; the three presses give the other three.
  EXPECT_EQ(tts->callsOf("speak"),
            QStringList({"speak Mother", "speak Father", "speak Father", "speak Mother"}));
  // Each card: stop what is still said, then language and rate, then the text.
  EXPECT_EQ(tts->calls.mid(0, 4),
            QStringList({"stop", "setLanguage en-IN", "setSpeechRate 0.42", "speak Mother"}));
  toQuiz(player);
  answer(player, true);
  const QStringList spoken = tts->callsOf("speak");
  // Four so far, ending on the first card, then one for each further card on the way to the quiz.
  // A lesson of n cards gives 4 + n - 1.
  EXPECT_EQ(spoken.size(), 4 + family.cards.size() - 1) << "the quiz speaks nothing";
  for (const EnglishCourseItem& card : family.cards) {
    EXPECT_FALSE(spoken.contains("speak " + card.hindi));
    if (card.hint) EXPECT_FALSE(spoken.contains("speak " + *card.hint));
  }
}

TEST_F(EnglishLessonPlayerTest, EveryQuestionOffersItsCardAndOthersOfTheLesson) {
  struct QuizCase {
    int level;
    int lesson;
  };
  // Four options are offered, so a lesson of 4 cards has to use all of them, while a longer one
  // leaves a choice.
  for (const QuizCase c : {QuizCase{2, 3}, QuizCase{1, 0}}) {  // "I have…" (4 cards), "Numbers 1–10"
    SCOPED_TRACE(lesson(c.level, c.lesson).titleEnglish.toStdString());
    LessonPlayerPage* player = openLesson(c.level, c.lesson);
    ASSERT_TRUE(player);
    toQuiz(player);
    std::set<QString> lessonCards;
    for (const EnglishCourseItem& card : lesson(c.level, c.lesson).cards) lessonCards.insert(card.english);
    std::set<QString> asked;
    for (int q = 0; q < 3; ++q) {
      ASSERT_EQ(player->view(), LessonPlayerPage::View::quiz);
      const EnglishCourseItem& question = player->quizItems().at(static_cast<size_t>(q));
      EXPECT_EQ(player->findChild<AppText*>("quizPrompt")->text(), question.hindi);
      asked.insert(question.english);
      std::set<QString> offered;
      for (const EnglishCourseItem& option : player->options()) {
        EXPECT_TRUE(lessonCards.count(option.english));
        offered.insert(option.english);
      }
      // Sets drop repeats: four entries here mean four different options, and three in `asked`
      // three different questions.
      EXPECT_EQ(offered.size(), 4u);
      EXPECT_TRUE(offered.count(question.english));
      if (lessonCards.size() == 4) EXPECT_EQ(offered, lessonCards);
      ASSERT_EQ(player->optionButtons().size(), 4);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(player->optionButtons()[k]->label(), player->options()[static_cast<size_t>(k)].english);
      answer(player, true);
    }
    EXPECT_EQ(asked.size(), 3u);
    // Leaves the finished player, so that the next case starts from the course page.
    press(button(player, "lessonContinue"));
  }
}

TEST_F(EnglishLessonPlayerTest, OnlyTheFirstTapOfAQuestionCountsAndMarks) {
  LessonPlayerPage* player = openLesson(1, 2);  // "Body"
  ASSERT_TRUE(player);
  toQuiz(player);
  const QString right = player->quizItems()[0].english;
  int wrong = -1;
  int other = -1;
  int rightAt = -1;
  // Picks three rows by part: the right one, the first wrong one to tap, and a second wrong one to
  // stay unmarked. With the right one at 1 these are 1, 0 and 2.
  for (int k = 0; k < 4; ++k) {
    if (player->options()[static_cast<size_t>(k)].english == right) {
      rightAt = k;
    } else if (wrong < 0) {
      wrong = k;
    } else if (other < 0) {
      other = k;
    }
  }
  for (AnswerChoice* choice : player->optionButtons()) EXPECT_EQ(choice->mark(), AnswerMark::none);
  player->optionButtons()[wrong]->click();
  const auto marks = [&] {
    QList<AnswerMark> m;
    for (AnswerChoice* choice : player->optionButtons()) m << choice->mark();
    return m;
  };
  const QList<AnswerMark> afterFirst = marks();
  EXPECT_EQ(afterFirst[rightAt], AnswerMark::right);
  EXPECT_EQ(afterFirst[wrong], AnswerMark::wrong);
  EXPECT_EQ(afterFirst[other], AnswerMark::none);
  // Tapping the right row after a wrong one must not mend the answer: marks and score stay as the
  // first tap left them.
  player->optionButtons()[rightAt]->click();
  player->optionButtons()[other]->click();
  EXPECT_EQ(marks(), afterFirst);
  EXPECT_EQ(player->correctCount(), 0);
  EXPECT_EQ(player->quizPosition(), 0);
  pause();
  // Only the end of the pause moves the quiz on, and the late tap on the right row has not been
  // added by then.
  EXPECT_EQ(player->quizPosition(), 1);
  EXPECT_EQ(player->correctCount(), 0);
}

TEST_F(EnglishLessonPlayerTest, ANoughtScoreStillTicksTheLessonAndCountsTheDay) {
  AppLocale::setHindi(false);
  LessonPlayerPage* player = openLesson(0, 1);
  ASSERT_TRUE(player);
  toQuiz(player);
  for (int q = 0; q < 3; ++q) answer(player, false);
  ASSERT_EQ(player->view(), LessonPlayerPage::View::completed);
  EXPECT_EQ(player->findChild<AppText*>("lessonScore")->text(), "0 of 3 correct");
  // The streak counts the day's activity and not the score, so 0 of 3 still makes it 1.
  EXPECT_EQ(player->findChild<AppText*>("lessonStreak")->text(), "🔥 Streak: 1 days");
  AppLocale::setHindi(true);
  EXPECT_EQ(player->findChild<AppText*>("lessonScore")->text(), "3 में से 0 सही");
  press(button(player, "lessonContinue"));

  EnglishCoursePage* course = shown<EnglishCoursePage>();
  ASSERT_TRUE(course);
  EXPECT_TRUE(progress.isLessonDone(0, 1));
  AppListTile* row = course->lessonRow(0, 1);
  EXPECT_EQ(row->options().icon, AppIcons::checkCircle);
  EXPECT_EQ(row->options().outline, AppColors::success);
  // The lesson beside it is untouched, and 1/5 counts one of the level's five lessons.
  EXPECT_EQ(course->lessonRow(0, 0)->options().icon, AppIcons::playArrow);
  EXPECT_EQ(course->progressText(0), "1/5");
  EXPECT_EQ(course->streakCard()->lineText(0), "आज हो गया ✓");
}

TEST_F(EnglishLessonPlayerTest, PlayingALessonAgainTheSameDayChangesNoCount) {
  playThrough(1, 3, 3);
  // Asks positions 0 to 5 of level 1. The second round plays position 3 again, so the count stays
  // at 1; position 4 later makes it 2.
  EXPECT_EQ(progress.doneLessonCount(1, 6), 1);
  EXPECT_EQ(progress.streakCount(), 1);
  playThrough(1, 3, 1);
  EXPECT_EQ(progress.doneLessonCount(1, 6), 1);
  EXPECT_EQ(progress.streakCount(), 1);
  // The next day, another lesson: the streak grows.
  clock.clock.setNowMicros(labLocalMicros(2026, 3, 8));
  playThrough(1, 4, 2);
  EXPECT_EQ(progress.doneLessonCount(1, 6), 2);
  EXPECT_EQ(progress.streakCount(), 2);
}

TEST_F(EnglishLessonPlayerTest, ClosingDuringTheLastPauseLeavesTheLessonUndone) {
  LessonPlayerPage* player = openLesson(2, 0);
  ASSERT_TRUE(player);
  QPointer<LessonPlayerPage> alive = player;
  toQuiz(player);
  answer(player, true);
  answer(player, true);
  player->optionButtons()[0]->click();  // the last answer; its pause has begun
  // Emptied so that the "stop" looked for below can only come from leaving.
  tts->calls.clear();
  ASSERT_TRUE(requestBack(player));  // the frame's back control
  EXPECT_TRUE(alive);                // still alive until its deferred delete
  EXPECT_TRUE(tts->calls.contains("stop"));
  // The clock passes the time at which the quiz would have ended. The lesson must stay undone and
  // the day uncounted, although all three questions were answered.
  pause();
  EXPECT_FALSE(progress.isLessonDone(2, 0));
  EXPECT_EQ(progress.streakCount(), 0);
  ASSERT_TRUE(shown<EnglishCoursePage>());
  EXPECT_EQ(shown<EnglishCoursePage>()->lessonRow(2, 0)->options().icon, AppIcons::playArrow);
}

}  // namespace
