// The placement test: stages, the level it gives, what it stores and when, and its hand-over to the
// course.
#include "core/navigation/back_request.h"
#include "features/english_lab/domain/english_level_test_questions.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/progress_line.h"

#include "english_lab_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

using namespace english_lab_test;

// The helpers find rows through the page's own stage(), question() and optionOrder() instead of
// fixed row numbers, so the tests hold whatever order the seed gives the options.
class EnglishLevelTestPageTest : public EnglishLabTest {
 protected:
  // A new test page (a page of the same location stays as it is, so the course comes first).
  EnglishLevelTestPage* openTest() {
    if (router) openRoute("/english_course");
    openRoute("/english_level_test");
    return shown<EnglishLevelTestPage>();
  }
  // Taps the row showing the right option, or a wrong one, then lets the pause pass.
  static int rowOf(EnglishLevelTestPage* page, bool right) {
    // `right` is an index into the question's own option list, while rows are places on the
    // screen; optionOrder() leads from one to the other. With right option 1 and order {2, 1, 0,
    // 3}, the right row is 1 and the first wrong one is 0.
    const int correct =
        levelTestStages()[static_cast<size_t>(page->stage())][static_cast<size_t>(page->question())].right;
    for (int row = 0; row < 4; ++row) {
      if ((page->optionOrder()[static_cast<size_t>(row)] == correct) == right) return row;
    }
    return -1;
  }
  // The row has to be worked out before the click, and the clock moved after it: until the pause
  // has passed the page stays on the answered question and ignores further taps.
  void answer(EnglishLevelTestPage* page, bool right) {
    page->optionButtons().at(rowOf(page, right))->click();
    pause();
  }
  // Answers stage by stage: `rightPerStage[s]` of the three right, the first ones.
  void take(EnglishLevelTestPage* page, const std::vector<int>& rightPerStage) {
    // A stage takes three answers however they fall, so finished() is asked between stages. With
    // {3, 2, 1} nine answers are given and the third stage, with one right, ends the test.
    for (size_t s = 0; s < rightPerStage.size() && !page->finished(); ++s) {
      EXPECT_EQ(page->stage(), static_cast<int>(s));
      for (int q = 0; q < 3; ++q) answer(page, q < rightPerStage[s]);
    }
  }
};

// Two right of three pass a stage; the first failed stage ends the test and its number is the
// level, and passing all five gives level 5. {2, 2, 2, 1} fails in stage 3: level 3 after 4 × 3 =
// 12 questions.
TEST_F(EnglishLevelTestPageTest, StageScoresGiveTheLevel) {
  struct LevelCase {
    const char* name;
    std::vector<int> rightPerStage;
    int questionsAsked;
    const char* label;
  };
  const std::vector<LevelCase> cases = {
      {"all right", {3, 3, 3, 3, 3}, 15, "Level 5 · Fluent"},
      {"one right in stage 0", {1}, 3, "Level 0 · ABC"},
      {"two in each of 0 to 2, one in 3", {2, 2, 2, 1}, 12, "Level 3 · School English"},
      {"two right in stage 4 are enough", {3, 3, 3, 3, 2}, 15, "Level 5 · Fluent"},
      {"failed in stage 4", {3, 3, 3, 3, 1}, 15, "Level 4 · Spoken"},
  };
  AppLocale::setHindi(false);
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EnglishLevelTestPage* page = openTest();
    ASSERT_TRUE(page);
    int asked = 0;
    for (size_t s = 0; s < c.rightPerStage.size(); ++s) {
      for (int q = 0; q < 3; ++q) {
        ASSERT_FALSE(page->finished());
        EXPECT_EQ(progress.level(), std::nullopt) << "nothing is stored before the end";
        answer(page, q < c.rightPerStage[s]);
        ++asked;
      }
    }
    ASSERT_TRUE(page->finished());
    EXPECT_EQ(asked, c.questionsAsked);
    EXPECT_EQ(page->findChild<AppText*>("testResultLevel")->text(), c.label);
    ASSERT_TRUE(progress.level());
    EXPECT_EQ(EnglishStudentLevels::label(*progress.level()).text(), c.label);
    // The cases share one settings box. Without this the next case would find a level stored
    // before its first answer.
    settings().remove(EnglishProgressService::kLevelKey);
  }
}

TEST_F(EnglishLevelTestPageTest, TheSecondStageStartsAtQuestionFourOfFifteen) {
  AppLocale::setHindi(false);
  EnglishLevelTestPage* page = openTest();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->findChild<AppText*>("testPlace")->text(), "Question 1 of 15");
  EXPECT_DOUBLE_EQ(page->progressBar()->fraction(), 0.0);
  take(page, {3});
  EXPECT_EQ(page->stage(), 1);
  EXPECT_EQ(page->findChild<AppText*>("testPlace")->text(), "Question 4 of 15");
  // The bar counts answered questions, not the one being shown: question 4 stands at 3 of 15.
  EXPECT_DOUBLE_EQ(page->progressBar()->fraction(), 3.0 / 15.0);
  EXPECT_EQ(page->findChild<AppText*>("testPrompt")->text(), levelTestStages()[1][0].prompt);
  AppLocale::setHindi(true);
  EXPECT_EQ(page->findChild<AppText*>("testPlace")->text(), "प्रश्न 4 / 15");
}

TEST_F(EnglishLevelTestPageTest, RightnessGoesByPositionInTheQuestionWhateverTheOrderShown) {
  // Each new page draws another seed and may show the first question's options in another order; the
  // row holding "B" is right in each.
  std::set<std::array<int, 4>> orders;
  for (int attempt = 0; attempt < 6; ++attempt) {
    EnglishLevelTestPage* page = openTest();
    ASSERT_TRUE(page);
    orders.insert(page->optionOrder());
    const int row = rowOf(page, true);
    EXPECT_EQ(page->optionButtons()[row]->label(), "B");
    page->optionButtons()[row]->click();
    EXPECT_EQ(page->optionButtons()[row]->mark(), AnswerMark::right);
    for (int other = 0; other < 4; ++other)
      if (other != row) EXPECT_EQ(page->optionButtons()[other]->mark(), AnswerMark::none);
    // A second tap on another row changes neither marks nor score.
    page->optionButtons()[(row + 1) % 4]->click();
    EXPECT_EQ(page->optionButtons()[(row + 1) % 4]->mark(), AnswerMark::none);
    pause();
    // This wrong answer and the next leave the stage at one right, below the two it needs, so the
    // level is that of stage 0.
    page->optionButtons()[rowOf(page, false)]->click();
    pause();
    page->optionButtons()[rowOf(page, false)]->click();
    pause();
    EXPECT_TRUE(page->finished()) << "one right of three ends the test";
    EXPECT_EQ(progress.level(), EnglishStudentLevel::abc);
  }
  // The set keeps equal orders once, so more than one entry means that at least two pages
  // differed. The seeds are fixed and count up from 7, so this gives the same result on each run.
  EXPECT_GT(orders.size(), 1u);
}

TEST_F(EnglishLevelTestPageTest, AWrongTapMarksTheRightRowAndTheChosenOne) {
  EnglishLevelTestPage* page = openTest();
  ASSERT_TRUE(page);
  const int right = rowOf(page, true);
  const int wrong = rowOf(page, false);
  page->optionButtons()[wrong]->click();
  EXPECT_EQ(page->optionButtons()[right]->mark(), AnswerMark::right);
  EXPECT_EQ(page->optionButtons()[wrong]->mark(), AnswerMark::wrong);
}

TEST_F(EnglishLevelTestPageTest, SpeakersSayTheirOptionAtTheTestsRateAndPromptsAreNeverSpoken) {
  EnglishLevelTestPage* page = openTest();
  ASSERT_TRUE(page);
  EXPECT_TRUE(tts->callsOf("speak").isEmpty());
  page->speakerButtons()[0]->click();
  page->speakerButtons()[1]->click();
  // Speaker 0 belongs to the row, not to the question's first option, so its text is looked up
  // through the order shown.
  const QString first = levelTestStages()[0][0].options[static_cast<size_t>(page->optionOrder()[0])];
  const QString second = levelTestStages()[0][0].options[static_cast<size_t>(page->optionOrder()[1])];
  // The whole call list is compared, so a spoken prompt or an extra call would fail too.
  EXPECT_EQ(tts->calls, QStringList({"setLanguage en-IN", "setSpeechRate 0.45", "speak " + first,
                                     "setLanguage en-IN", "setSpeechRate 0.45", "speak " + second}));
  EXPECT_EQ(page->findChild<AppText*>("testPrompt") != nullptr, true);
  AppLocale::setHindi(false);
  EXPECT_EQ(page->speakerButtons()[0]->label(), "Listen");
}

TEST_F(EnglishLevelTestPageTest, LeavingEarlyKeepsTheOldLevel) {
  progress.setLevel(EnglishStudentLevel::spoken);
  EnglishLevelTestPage* page = openTest();
  ASSERT_TRUE(page);
  answer(page, false);
  answer(page, false);
  page->optionButtons()[rowOf(page, false)]->click();  // the stage's last answer, in its pause
  // No right answer in three would give level 0 once the pause ends. Leaving inside the pause must
  // cancel that, or the stored level would drop from spoken to abc and the day would count as
  // active.
  ASSERT_TRUE(requestBack(page));
  pause();
  EXPECT_EQ(progress.level(), EnglishStudentLevel::spoken);
  EXPECT_FALSE(progress.activeToday());
}

TEST_F(EnglishLevelTestPageTest, StartLearningReplacesTheTestWithTheCourseDoneForToday) {
  AppLocale::setHindi(false);
  EnglishCoursePage* course = openCourse();
  ASSERT_TRUE(course);
  EXPECT_EQ(course->streakCard()->lineText(0), "Finish 1 lesson today");
  course->levelCard()->click();
  drainEvents();
  EnglishLevelTestPage* page = shown<EnglishLevelTestPage>();
  ASSERT_TRUE(page);
  ASSERT_EQ(router->stack().size(), 2);
  take(page, {3, 2, 1});
  ASSERT_TRUE(page->finished());
  EXPECT_TRUE(progress.activeToday());
  EXPECT_EQ(progress.streakCount(), 1);
  press(button(page, "startLearning"));
  // Still two pages: pushing the course would have made three, and only closing the test would
  // have left one.
  ASSERT_EQ(router->stack().size(), 2);
  EXPECT_EQ(router->currentLocation(), "/english_course");
  EnglishCoursePage* fresh = shown<EnglishCoursePage>();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->streakCard()->lineText(0), "Done for today ✓");
  EXPECT_EQ(fresh->levelCard()->titleText(), "Level 2 · Sentences");
  EXPECT_EQ(fresh->levelCard()->lineText(0), "Retake level test");
  EXPECT_EQ(fresh->levelSections()[2]->titleText()->text(), "Level 2 · First Sentences  (your level)");
}

}  // namespace
