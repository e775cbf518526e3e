// Pictures of the course page, a card, a quiz question after a wrong answer, a test question and the
// test's result, in both languages at 1280x720 and on the smart board's 1920x1080, for a person to look at
// (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "core/ui/ui_scale.h"
#include "features/english_lab/domain/english_level_test_questions.h"
#include "features/english_lab/presentation/english_speaking_lab_page.h"
#include "features/english_lab/presentation/providers/english_lab_notifier.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/folding_card.h"

#include "../english_lab_fixture.h"
#include "support/cut_text.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace english_lab_test;

// Both tests walk their whole route once for each shot on the same window and router, so a round
// starts from wherever the last one ended.
class EnglishLabScreens : public EnglishLabTest {
 protected:
  void SetUp() override {
    // GoogleTest still runs TearDown after a skip in SetUp, so the base is set up before the
    // platform is looked at.
    EnglishLabTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }

  // Drains events first, so that the layout and painting queued by the last step are done before
  // texts are measured and the window saved. Both checks are EXPECTs: a cut text fails the test,
  // yet the picture is still saved and the round goes on. The shot's suffix keeps the rounds'
  // files apart.
  void picture(const QString& name, const ScreenShot& shot) {
    drainEvents(10);
    EXPECT_EQ(settledCutTexts(window.get()), QStringList()) << name.toStdString();
    EXPECT_FALSE(savePicture(*window, "english_lab/" + name + "_" + shot.suffix()).isEmpty());
  }

  // Only the first round has no router yet and opens the window at its size; later rounds reuse
  // both and enter the course by way of another route.
  void reopen(const ScreenShot& shot) {
    if (!router) {
      openRoute("/english_course", shot.windowSize());
    } else {
      // Resized before the routes are opened, so the course page is entered at the new size.
      window->resize(shot.windowSize());
      openRoute("/english_level_test");
      openRoute("/english_course");
    }
  }
};

TEST_F(EnglishLabScreens, CourseCardQuizTestAndResult) {
  progress.setLevel(EnglishStudentLevel::words);
  progress.markLessonDone(1, 0);
  forEachScreenShot([&](const ScreenShot& shot) {
    reopen(shot);
    picture("course", shot);

    LessonPlayerPage* player = openLesson(0, 0);
    ASSERT_TRUE(player);
    picture("card", shot);
    while (player->view() == LessonPlayerPage::View::card) press(button(player, "cardNext"));
    const QString right = player->quizItems()[0].english;
    // Clicks the first wrong option: option 0, or option 1 when option 0 is right. The break keeps
    // it to one answer.
    for (int k = 0; k < 4; ++k) {
      if (player->options()[static_cast<size_t>(k)].english != right) {
        player->optionButtons()[k]->click();
        break;
      }
    }
    clock.clock.advance(std::chrono::milliseconds(300));  // the marking's blend, not the whole pause
    picture("quiz_wrong", shot);
    // Back to the page the lesson was opened from, so that the next openLesson starts there.
    router->pop();

    // A lesson of sentences: long cards with their Devanagari hints.
    player = openLesson(2, 4);
    ASSERT_TRUE(player);
    press(button(player, "cardNext"));
    picture("card_sentence", shot);
    router->pop();

    openRoute("/english_level_test");
    auto* test = shown<EnglishLevelTestPage>();
    ASSERT_TRUE(test);
    // Six right answers leave the test at stage index 2, the stage the wrong answers further down
    // are looked up in.
    for (int q = 0; q < 6; ++q) {  // into stage 2, whose prompts and options are sentences
      const int correct =
          levelTestStages()[static_cast<size_t>(test->stage())][static_cast<size_t>(test->question())].right;
      // optionOrder() tells which option each row shows: with the order 2, 0, 3, 1 and option 3
      // right, row 2 is clicked.
      for (int row = 0; row < 4; ++row) {
        if (test->optionOrder()[static_cast<size_t>(row)] == correct) test->optionButtons()[row]->click();
      }
      pause();
    }
    picture("test_question", shot);
    for (int q = 0; q < 3; ++q) {  // all wrong: the test ends in stage 2
      const int correct = levelTestStages()[2][static_cast<size_t>(test->question())].right;
      // Row 0 is clicked unless it holds the right option, then row 1; either way the answer is
      // wrong.
      test->optionButtons()[test->optionOrder()[0] == correct ? 1 : 0]->click();
      pause();
    }
    ASSERT_TRUE(test->finished());
    picture("test_result", shot);
  });
}

TEST_F(EnglishLabScreens, LabConversationPhrasebookAndGrammar) {
  progress.setLevel(EnglishStudentLevel::school);
  progress.touchStreak();
  forEachScreenShot([&](const ScreenShot& shot) {
    if (!router) {
      openRoute("/english_lab", shot.windowSize());
    } else {
      window->resize(shot.windowSize());
      openRoute("/english_course");
      openRoute("/english_lab");
    }
    auto* page = shown<EnglishSpeakingLabPage>();
    ASSERT_TRUE(page);
    EnglishLabNotifier& lab = read(englishLabProvider);
    lab.setMode(EnglishLabMode::practice);
    for (const QString& said :
         {QString("I am learning English"), QString("Yesterday I go to market with my friends")}) {
      const qsizetype before = lab.state().messages.size();
      // Each sentence adds two messages. The second one finds the first one's messages still
      // listed, so the wait counts from `before`.
      lab.startSendText(said);
      ASSERT_TRUE(spinUntil([&] { return lab.state().messages.size() == before + 2; }));
    }
    picture("lab_practice", shot);

    lab.setMode(EnglishLabMode::rolePlay);
    lab.setScenario(RolePlayScenario::restaurant);
    lab.startSendText("I would like a cup of tea, please.");
    // Waits for two messages in all, not two more, so it counts on the mode and scenario having
    // started an empty list.
    ASSERT_TRUE(spinUntil([&] { return lab.state().messages.size() == 2; }));
    picture("lab_role_play", shot);

    lab.setMode(EnglishLabMode::phrasebook);
    // The page has to change to the new mode's body before the search, as findChild gives null for
    // a name it doesn't find.
    drainEvents();
    page->currentBody()->findChild<ChoiceChip*>("labCategory_1")->click();
    picture("lab_phrasebook", shot);

    lab.setMode(EnglishLabMode::grammar);
    drainEvents();
    page->currentBody()->findChild<FoldingCard*>("labTip_0")->setOpen(true);
    picture("lab_grammar", shot);
  });
}

}  // namespace
