// The screen of the e-book view: its two layouts and the split handle, the banners, the transport bar
// and its chapter buttons, the speed menu, the pen layer and full screen.
#include "ebook_view_fixture.h"

#include "core/remote/remote_controller.h"
#include "core/ui/ui_scale.h"
#include "features/ebook_ai_teach/data/pdf_follower.h"
#include "features/ebook_ai_teach/presentation/beat_transcript.h"
#include "features/whiteboard/presentation/digital_whiteboard.h"
#include "shared/widgets/app_text.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMouseEvent>
#include <QSlider>

namespace {

using namespace ebook_test;

// Checks the geometry, labels and enabled states of the lesson screen and that its controls reach
// the player and the pen controller. Each test opens a view on a freshly written pack, works the
// widgets of its EbookLessonBody by mouse or by direct calls, runs the pending events and then
// compares the body with the player or the view. The events must run in between, as the body
// catches up with a change only then. Language and display mode are global settings, so tests that
// compare fixed texts set the language first. The last test only takes pictures.
class EbookAiTeachScreenTest : public EbookViewFixture {
 protected:
  // Writes a new chapter folder at each call, fully voiced and with a quiz for each concept. A
  // test that opens the same chapter twice therefore keeps the path.
  QString twoConcepts() { return conceptsPack({"Light", "Shadow"}); }
  // Drags the split handle by `dx` pixels.
  static void dragHandle(EbookLessonBody* body, int dx) {
    QWidget* handle = body->handle();
    // The press lands near the left edge of the handle at half its height. The same point is
    // mapped to the screen, since a moving handle shifts under the pointer and only global
    // positions stay comparable during a drag.
    const QPointF local(5, handle->height() / 2.0);
    const QPointF global = handle->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    // As Qt reports a real move, no button caused the event while the left one is listed as held.
    // A handler that looks at buttons() would ignore the move otherwise.
    QMouseEvent move(QEvent::MouseMove, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    // For a release it is the other way round: the left button caused the event and none is held
    // any more.
    QMouseEvent release(QEvent::MouseButtonRelease, local + QPointF(dx, 0), global + QPointF(dx, 0), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
    // Lets the new split reach the layout, so callers can read the pane rectangles straight away.
    drainEvents();
  }
};

TEST_F(EbookAiTeachScreenTest, From900WideThePanesStandSideBySideBelowThatTheyStack) {
  const QString pdf = twoConcepts();
  // The two widths lie on either side of the limit: 900 is the narrowest window with panes side by
  // side, 899 the widest that stacks them.
  for (const int width : {900, 899}) {
    EbookAiTeachWidget* view = open(pdf, {}, {width, 700});
    EbookLessonBody* body = view->body();
    ASSERT_TRUE(body);
    const QRect pdfPane = body->pdfPaneRect();
    const QRect transcript = body->transcriptPaneRect();
    if (width == 900) {
      EXPECT_TRUE(body->isSideBySide());
      EXPECT_EQ(pdfPane.width(), 495);  // 0.55 of the width
      EXPECT_EQ(transcript.left(), 495 + EbookLessonBody::kHandleWidth);
      // QRect::right() is the last pixel inside the rectangle, hence 899 for a window 900 wide.
      EXPECT_EQ(transcript.right(), width - 1);
      EXPECT_EQ(pdfPane.height(), transcript.height());
      EXPECT_TRUE(body->handle()->isVisible());
    } else {
      EXPECT_FALSE(body->isSideBySide());
      EXPECT_EQ(pdfPane.width(), width);
      EXPECT_LT(pdfPane.bottom(), transcript.top());
      // Stacked, the heights are shared 6 to 5 between PDF and transcript. Dividing each by its
      // share must give the same number, with one pixel left for rounding.
      EXPECT_NEAR(pdfPane.height() / 6.0, transcript.height() / 5.0, 1.0);
      EXPECT_FALSE(body->handle()->isVisible());
    }
    // Drops this window before the next width is tried, so each width starts from a new view with
    // the default split.
    window.reset();
  }
}

TEST_F(EbookAiTeachScreenTest, TheHandleMovesTheSplitWithinAQuarterAndThreeQuarters) {
  EbookAiTeachWidget* view = open(twoConcepts(), {}, {1200, 700});
  EbookLessonBody* body = view->body();
  EXPECT_DOUBLE_EQ(view->splitRatio(), 0.55);
  dragHandle(body, 120);  // 120 of 1200: a tenth more
  // The drag is divided by the full width of the body: 0.55 + 120 / 1200 = 0.65, and 0.65 of 1200
  // is 780 pixels. The small tolerance covers floating-point addition.
  EXPECT_NEAR(view->splitRatio(), 0.65, 1e-9);
  EXPECT_EQ(body->pdfPaneRect().width(), 780);
  // Both long drags go far beyond the window, so the ratio stops at its limits. The second starts
  // from 0.25 and still has to end at 0.75, which is 900 of 1200 pixels.
  dragHandle(body, -5000);
  EXPECT_DOUBLE_EQ(view->splitRatio(), 0.25);
  dragHandle(body, 5000);
  EXPECT_DOUBLE_EQ(view->splitRatio(), 0.75);
  EXPECT_EQ(body->pdfPaneRect().width(), 900);
}

TEST_F(EbookAiTeachScreenTest, AOneBeatLessonHasNoStepsNoNeighbourBeatsAndCountsOneOfOne) {
  EbookAiTeachWidget* view = open(conceptsPack({"Light"}));
  EbookLessonBody* body = view->body();
  EXPECT_EQ(body->slider()->minimum(), 0);
  // The slider runs from 0 to the number of beats less one, so a single beat leaves it no room to
  // move. The counter shown to the class starts at one instead.
  EXPECT_EQ(body->slider()->maximum(), 0);
  EXPECT_FALSE(body->previousButton()->isEnabled());
  EXPECT_FALSE(body->nextButton()->isEnabled());
  EXPECT_TRUE(body->restartButton()->isEnabled());
  EXPECT_EQ(body->counterText(), "1 / 1");
}

TEST_F(EbookAiTeachScreenTest, TheBeatControlsFollowThePlayer) {
  EbookAiTeachWidget* view = open(conceptsPack({"A", "B", "C"}));
  EbookLessonBody* body = view->body();
  LessonPlayer* player = view->player();
  EXPECT_EQ(body->slider()->maximum(), 2);
  EXPECT_FALSE(body->previousButton()->isEnabled());
  // Setting the value emits the slider's change signal, which has to move the player. The check on
  // the index shows that direction; the click on the previous button below shows the other, from
  // player to slider.
  body->slider()->setValue(2);  // as a drag does
  drainEvents();
  EXPECT_EQ(player->index(), 2);
  EXPECT_EQ(body->counterText(), "3 / 3");
  EXPECT_TRUE(body->previousButton()->isEnabled());
  EXPECT_FALSE(body->nextButton()->isEnabled());
  QTest::mouseClick(body->previousButton(), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(player->index(), 1);
  EXPECT_EQ(body->slider()->value(), 1);
  // A tap on a row makes its beat current.
  BeatTranscript* list = body->transcript();
  // The rectangle is in the coordinates of the viewport, which is why the click goes to the
  // viewport and not to the list itself.
  const QRect row0 = list->rowRect(0);
  // The row must be in view, as a click at a point outside the viewport would not reach it.
  ASSERT_TRUE(list->rowOnScreen(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row0.center());
  drainEvents();
  EXPECT_EQ(player->index(), 0);

  // The button texts below are compared in English. The events are run after the switch so that an
  // already built body takes over the language.
  AppLocale::setHindi(false);
  drainEvents();
  QTest::mouseClick(body->playButton(), Qt::LeftButton);
  drainEvents();
  EXPECT_TRUE(player->playing());
  EXPECT_EQ(body->playButton()->text(), "Pause");
  QTest::mouseClick(body->playButton(), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(player->playing());
  EXPECT_EQ(body->playButton()->text(), "Teach");
}

TEST_F(EbookAiTeachScreenTest, ChapterButtonsShowWhenTheOpenerGaveEitherAction) {
  const QString pdf = twoConcepts();
  EbookAiTeachWidget* none = open(pdf);
  // Without either action the buttons are not created at all, so callers of these getters must
  // expect null.
  EXPECT_EQ(none->body()->previousChapterButton(), nullptr);
  EXPECT_EQ(none->body()->nextChapterButton(), nullptr);
  window.reset();

  int next = 0;
  EbookAiTeachWidget* onlyNext = open(pdf, {.onNextChapter = [&next] { ++next; }});
  IconButton* previous = onlyNext->body()->previousChapterButton();
  IconButton* nextButton = onlyNext->body()->nextChapterButton();
  // One action is enough to create both buttons. The one whose action is missing is shown but
  // disabled.
  ASSERT_TRUE(previous && nextButton);
  EXPECT_TRUE(previous->isVisible());
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_TRUE(nextButton->isEnabled());
  QTest::mouseClick(nextButton, Qt::LeftButton);
  EXPECT_EQ(next, 1);
}

TEST_F(EbookAiTeachScreenTest, TheAudioBannerTellsHowManyBeatsAreVoiced) {
  // Neither segment has an audio file here, while the next pack voices only the second. That gives
  // the counts 0 of 2 and 1 of 2, and the pack from twoConcepts() stands for 2 of 2.
  const QString silent = writePack({R"({"concept": "A", "say": "a"})", R"({"concept": "B", "say": "b"})"});
  const QString half = writePack({R"({"concept": "A", "say": "a"})", R"({"concept": "B", "say": "b"})"},
                                 {"concept_02.mp3"});
  const struct {
    QString pdf;
    bool hindi;
    const char* text;  // empty: no banner
  } cases[] = {
      {silent, false, "No audio generated for this chapter yet — the text is ready, the voice is still being made."},
      {silent, true, "इस चैप्टर की आवाज़ अभी नहीं बनी है — पाठ तैयार है, आवाज़ बन रही है।"},
      {half, false, "Voice ready for 1 of 2 parts — the rest stay silent until their audio is generated."},
      {half, true, "2 में से 1 हिस्सों की आवाज़ तैयार है — बाकी की आवाज़ बनने तक वे चुप रहेंगे।"},
      {twoConcepts(), false, ""},
  };
  for (const auto& c : cases) {
    // The language is set before the view is opened, so the banner is built in it from the start.
    AppLocale::setHindi(c.hindi);
    EbookAiTeachWidget* view = open(c.pdf);
    EbookLessonBody* body = view->body();
    // An empty text marks the fully voiced pack, where the banner has to stay hidden and its
    // wording does not matter.
    if (*c.text == 0) {
      EXPECT_FALSE(body->audioBanner()->isVisible());
    } else {
      EXPECT_TRUE(body->audioBanner()->isVisible()) << c.text;
      EXPECT_EQ(body->audioBannerText()->text(), QString::fromUtf8(c.text));
    }
    window.reset();
  }
}

TEST_F(EbookAiTeachScreenTest, TheSpeedMenuOffersNineSpeedsAndMarksTheCurrentOne) {
  EbookAiTeachWidget* view = open(twoConcepts());
  EbookLessonBody* body = view->body();
  EXPECT_EQ(body->speedChip()->text(), "1×");
  // The call returns while the menu is open, which lets the test read its entries and trigger one
  // of them.
  QMenu* menu = body->openSpeedMenu();
  ASSERT_TRUE(menu);
  QStringList labels;
  QString checked;
  for (QAction* a : menu->actions()) {
    labels << a->text();
    if (a->isChecked()) checked = a->text();
  }
  EXPECT_EQ(labels, QStringList({"0.5×", "0.75×", "0.9×", "1×", "1.1×", "1.25×", "1.5×", "1.75×", "2×"}));
  EXPECT_EQ(checked, "1×");
  // Entry 6, counted from zero, is 1.5×. Triggering an action from code leaves the menu open, so
  // it is closed by hand.
  menu->actions()[6]->trigger();
  menu->close();
  drainEvents();
  EXPECT_DOUBLE_EQ(view->player()->speed(), 1.5);
  EXPECT_EQ(body->speedChip()->text(), "1.5×");
}

TEST_F(EbookAiTeachScreenTest, ThePenLayerDrawsOnlyInPenModeAndItsStrokesStay) {
  EbookAiTeachWidget* view = open(twoConcepts());
  EbookLessonBody* body = view->body();
  ASSERT_TRUE(body->penLayer());
  // The layer exists outside pen mode as well, so that strokes can stay on show, but it takes no
  // input and has no toolbar.
  EXPECT_FALSE(body->penLayer()->isInteractive());
  EXPECT_EQ(body->penLayer()->toolbar(), nullptr);
  EXPECT_EQ(body->penButton()->label(), ::tr("Pen", "पेन"));
  QTest::mouseClick(body->penButton(), Qt::LeftButton);
  drainEvents();
  EXPECT_TRUE(view->penMode());
  // The layer is asked for again after each switch of the mode, so the test does not rely on the
  // same widget living on.
  ASSERT_TRUE(body->penLayer());
  EXPECT_TRUE(body->penLayer()->isInteractive());
  EXPECT_NE(body->penLayer()->toolbar(), nullptr);
  // The strokes live in the view's controller and not in the layer. That is why they outlast the
  // end of pen mode.
  EXPECT_EQ(body->penLayer()->controller(), &view->penController());
  EXPECT_EQ(body->penButton()->label(), ::tr("Pen off", "पेन बंद"));
  EXPECT_EQ(body->penButton()->iconColor(), std::optional<QRgb>(0xFFC62828));
  // The stroke goes straight into the controller, because the test is about its survival and not
  // about mouse handling.
  view->penController().startStroke(QPointF(10, 10));
  view->penController().extendStroke(QPointF(40, 40));
  view->penController().endStroke();
  QTest::mouseClick(body->penButton(), Qt::LeftButton);
  drainEvents();
  EXPECT_FALSE(body->penLayer()->isInteractive());
  EXPECT_EQ(view->penController().strokes().size(), 1);
}

TEST_F(EbookAiTeachScreenTest, InFullScreenTheEmbeddedPanesAreEmptyAndTheCopyHasTheLiveViews) {
  EbookAiTeachWidget* view = open(conceptsPack({"Light", "Shadow"}, 1.0));
  EbookLessonBody* body = view->body();
  ASSERT_EQ(view->follower().controller().view(), body->pdfView());
  play(view);
  ASSERT_TRUE(runUntil([&] { return quiz() != nullptr; }));
  skip(quiz());  // so that the waiting-quiz banner shows too
  // Skipping the quiz let the lesson go on. It is paused so that the beat cannot change while the
  // two bodies are compared.
  view->player()->pause();

  view->toggleFullscreen();
  drainEvents();
  EbookLessonBody* copy = view->fullscreenBody();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(view->isFullscreen());
  EXPECT_EQ(view->liveBody(), copy);
  EXPECT_EQ(view->fullscreenPage()->geometry(), window->rect());
  EXPECT_TRUE(copy->panesShown());
  // The embedded body gives up only its panes; its transport bar and quiz banner stay on show next
  // to those of the copy.
  EXPECT_FALSE(body->panesShown());
  EXPECT_FALSE(body->transcript()->isVisible());
  EXPECT_FALSE(body->pdfView()->isVisible());
  EXPECT_TRUE(body->transportBar()->isVisible());
  EXPECT_TRUE(body->quizBanner()->isVisible());
  EXPECT_TRUE(copy->quizBanner()->isVisible());
  // The follower drives one PDF view at a time. It must move to the copy here and back to the
  // embedded view on closing, or page turns would go to a hidden view.
  EXPECT_EQ(view->follower().controller().view(), copy->pdfView());
  EXPECT_EQ(body->fullscreenButton()->label(), ::tr("Exit full screen", "फ़ुल स्क्रीन बंद"));
  // Both copies follow the player.
  view->player()->seekTo(0);
  drainEvents();
  EXPECT_EQ(copy->counterText(), "1 / 2");
  EXPECT_EQ(body->counterText(), "1 / 2");

  // The remote's back closes it.
  EXPECT_TRUE(RemoteController::instance().dispatch(RemoteAction::back));
  drainEvents();
  EXPECT_FALSE(view->isFullscreen());
  EXPECT_EQ(view->fullscreenBody(), nullptr);
  EXPECT_TRUE(body->panesShown());
  EXPECT_TRUE(body->transcript()->isVisible());
  EXPECT_EQ(view->follower().controller().view(), body->pdfView());
  EXPECT_FALSE(RemoteController::instance().dispatch(RemoteAction::back)) << "its handler went with it";

  // Closing the view while full screen is open takes the page with it.
  view->toggleFullscreen();
  drainEvents();
  // The guarded pointer becomes null when the page is destroyed, so the last check can ask about
  // it after the window is gone.
  QPointer<QWidget> page = view->fullscreenPage();
  ASSERT_TRUE(page);
  window.reset();
  drainEvents();
  EXPECT_EQ(page, nullptr);
}

// Makes three pictures for each of two sizes and two languages, twelve in all. It is skipped when
// no picture folder is set, and a picture counts as failed when savePicture() returns an empty
// string.
TEST_F(EbookAiTeachScreenTest, Pictures) {
  if (lumora::test::screenshotDir().isEmpty()) GTEST_SKIP() << "LUMORA_SCREENS_DIR is not set";
  // Has no audio files, so the audio banner is in the picture too. The first segment also carries
  // a source text, a bold passage and a memory trick, to show those parts of a row.
  const QString silent = writePack({R"({"concept": "प्रकाश", "source_text": "Light travels in lines.",
                                      "say": "प्रकाश सीधी रेखा में चलता है। **यही मुख्य बात है**।",
                                      "memory_trick": "रूलर जैसा सीधा"})",
                                    R"({"concept": "परछाईं", "say": "वस्तु प्रकाश रोकती है।"})"});
  // The folder holds no pack, which brings up the message that there is no lesson.
  const QString empty = lumora::test::freshDir("books/empty") + "/chapter.pdf";
  for (const bool board : {false, true}) {
    if (board) lumora::test::await(UiScale::setMode(UiDisplayMode::smartBoard));
    const QSize size = board ? QSize(1920, 1080) : QSize(1280, 720);
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      const QString tag = QString(hindi ? "hi" : "en") + (board ? "_board" : "");
      // The two actions do nothing, but giving them makes both chapter buttons appear enabled.
      EbookAiTeachWidget* view = open(silent, {.onNextChapter = [] {}, .onPreviousChapter = [] {}}, size);
      QTest::mouseClick(view->body()->penButton(), Qt::LeftButton);
      drainEvents();
      EXPECT_FALSE(lumora::test::savePicture(*window, "ebook_teach/silent_pen_" + tag).isEmpty());
      view->toggleFullscreen();
      drainEvents();
      EXPECT_FALSE(lumora::test::savePicture(*window, "ebook_teach/fullscreen_" + tag).isEmpty());
      window.reset();
      open(empty, {}, size, "Plants");
      EXPECT_FALSE(lumora::test::savePicture(*window, "ebook_teach/no_lesson_" + tag).isEmpty());
      window.reset();
    }
  }
  // The display mode is global and would otherwise stay on smart board for the tests that run
  // after this one.
  lumora::test::await(UiScale::setMode(UiDisplayMode::standard));
}

}  // namespace
