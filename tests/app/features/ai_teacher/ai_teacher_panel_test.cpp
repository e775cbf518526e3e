// The AI teacher's chat card offscreen: header, conversation, input bar and the error strip.
#include "ai_teacher_fixture.h"

#include "core/l10n/app_locale.h"
#include "features/ai_teacher/data/ai_response_metrics.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "kit/box_store.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/text_field.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace ai_teacher_test;

namespace {

class AITeacherPanelTest : public AITeacherFixture {
 protected:
  // The panel was built on the fixture's container, so it is destroyed before the base class tears
  // down. As a plain member, the window would otherwise live until the fixture object itself goes.
  void TearDown() override {
    m_window.reset();
    drainEvents();
    AITeacherFixture::TearDown();
  }

  AITeacherPanel* show() {
    m_window = showInWindow(new AITeacherPanel(*container), 420, 360);
    drainEvents(10);
    return m_window->findChild<AITeacherPanel*>();
  }

  // Gives the text only if the label exists and is not hidden within the panel, so comparing with
  // an empty string also covers a line that is not shown.
  QString line(AITeacherPanel* p, const char* name) const {
    auto* text = p->findChild<AppText*>(name);
    return text && text->isVisibleTo(p) ? text->text() : QString();
  }
  QWidget* part(AITeacherPanel* p, const char* name) const { return p->findChild<QWidget*>(name); }
  bool shown(AITeacherPanel* p, const char* name) const {
    QWidget* w = part(p, name);
    return w && w->isVisibleTo(p);
  }
  QLineEdit* field(AITeacherPanel* p) const { return p->findChild<QLineEdit*>("aiTeacherField"); }
  // The ASSERT leaves only this helper when the button is missing: the test is marked as failed
  // but runs on.
  void click(AITeacherPanel* p, const char* name) {
    auto* button = p->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    drainEvents();
  }
  // Lists the visible messages in the order findChildren meets them, which the tests take as the
  // order of the chat. The typing bubble has another name and is not counted.
  QList<QWidget*> bubbles(AITeacherPanel* p) const {
    QList<QWidget*> out;
    for (QWidget* w : p->findChildren<QWidget*>()) {
      if ((w->objectName() == "userBubble" || w->objectName() == "aiBubble") && w->isVisibleTo(p)) out << w;
    }
    return out;
  }

  std::unique_ptr<QWidget> m_window;
};

TEST_F(AITeacherPanelTest, TheHeaderShowsTheAverageTimeAndTheLastAnswersTimeAndSource) {
  AITeacherPanel* p = show();
  // The panel starts the notifier some time after it is shown, so each test first waits for the
  // welcome, the one bubble of a new chat.
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  EXPECT_EQ(line(p, "aiTeacherTitle"), "AI Teacher ⚡");
  EXPECT_EQ(line(p, "aiTeacherSubtitle"), "Chapter Lock · —");
  EXPECT_EQ(line(p, "aiTeacherLastLine"), "");

  modelAnswers({"A cell is the unit of life."});
  field(p)->setText("What is a cell?");
  click(p, "aiTeacherSend");
  awaitStream();
  // The clock stands still, so this step is the whole measured time. It comes after the request
  // has arrived, when the question's start is already noted, and before any part is released: the
  // time is then exactly 120 ms, and so is the average of this single answer.
  clock.clock.advance(std::chrono::milliseconds(120));
  ASSERT_TRUE(spinUntil([&] {
    server.releasePart();
    return !read(aiTeacherProvider).state().isLoading;
  }));
  drainEvents();
  EXPECT_EQ(line(p, "aiTeacherLastLine"), "Last: 120ms · Gemini");
  EXPECT_EQ(line(p, "aiTeacherSubtitle"), "Chapter Lock · 120ms avg");
}

// The last answer's source is named in the active language, also after a switch.
TEST_F(AITeacherPanelTest, TheLastAnswersSourceFollowsTheLanguage) {
  AppLocale::setHindi(false);
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  // The state is set by hand, because only the wording of the header matters here. After the
  // switch of language the same state must give the new word without another answer.
  AITeacherState answered = read(aiTeacherProvider).state();
  answered.lastResponseMs = 80;
  answered.lastSource = AiResponseSource::fallback;
  read(aiTeacherProvider).setState(answered);
  drainEvents();
  EXPECT_EQ(line(p, "aiTeacherLastLine"), "Last: 80ms · Offline");
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(line(p, "aiTeacherLastLine"), "Last: 80ms · ऑफलाइन");
}

TEST_F(AITeacherPanelTest, TimesStoredInAnEarlierRunGiveTheAverageBeforeAnyAnswer) {
  // Stored before the panel exists, so the times are there when the metrics are first read. The
  // average of 100 and 201 is 150.5, shown rounded up as 151.
  settings().put(AiResponseMetrics::kBoxKey, QString("[100,201]"));
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return line(p, "aiTeacherSubtitle") == "Chapter Lock · 151ms avg"; }))
      << line(p, "aiTeacherSubtitle").toStdString();
  EXPECT_EQ(line(p, "aiTeacherLastLine"), "");
}

TEST_F(AITeacherPanelTest, SendingABlankFieldOrDuringAnAnswerDoesNothingAndKeepsTheText) {
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  field(p)->setText("   ");
  click(p, "aiTeacherSend");
  EXPECT_EQ(field(p)->text(), "   ");
  EXPECT_EQ(bubbles(p).size(), 1);

  modelAnswers(kLongAnswerParts);
  // The Return key sends just as the button does, and the field is emptied at once, before the
  // model has answered.
  field(p)->setText(" How do plants make food? ");
  QTest::keyClick(field(p), Qt::Key_Return);
  EXPECT_EQ(field(p)->text(), "");
  awaitStream();
  drainEvents();
  EXPECT_TRUE(part(p, "aiTeacherSend")->findChild<QWidget*>("circleSpinner")->isVisibleTo(p));
  // The typing bubble waits for the first piece, with the hint.
  EXPECT_TRUE(shown(p, "aiTeacherTyping"));
  EXPECT_EQ(line(p, "aiTeacherTypingText"), "AI सोच रहा है...");

  // Both ways of sending are tried while the answer is pending. The text stays in the field, so
  // nothing typed is lost, and the bubbles remain two: the welcome and the first question.
  field(p)->setText("And roots?");
  click(p, "aiTeacherSend");
  QTest::keyClick(field(p), Qt::Key_Return);
  EXPECT_EQ(field(p)->text(), "And roots?");
  EXPECT_EQ(bubbles(p).size(), 2);

  // The first piece turns the typing bubble into the growing answer.
  ASSERT_TRUE(server.releasePart());
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 3; }));
  EXPECT_FALSE(shown(p, "aiTeacherTyping"));
  EXPECT_TRUE(bubbles(p).last()->findChild<QWidget*>("bubbleSpinner")->isVisibleTo(p));
  EXPECT_EQ(bubbles(p).last()->findChild<AppText*>("bubbleText")->text(), kLongAnswerParts.first());
  // A release may come when no part is waiting, so it is repeated until the notifier stops loading
  // instead of being counted.
  ASSERT_TRUE(spinUntil([&] {
    server.releasePart();
    return !read(aiTeacherProvider).state().isLoading;
  }));
  drainEvents();
  EXPECT_FALSE(bubbles(p).last()->findChild<QWidget*>("bubbleSpinner")->isVisibleTo(p));
  EXPECT_FALSE(part(p, "aiTeacherSend")->findChild<QWidget*>("circleSpinner")->isVisibleTo(p));
  // The question at the right, the answers at the left, none wider than the card allows.
  const auto box = [](QWidget* bubble) { return bubble->findChild<QWidget*>(); };
  // The position is taken from the first child widget inside each bubble. Bubble 1 is the question
  // and bubble 2 the answer, so the question's box has to start further right.
  EXPECT_GT(box(bubbles(p).at(1))->x(), box(bubbles(p).at(2))->x());
  for (QWidget* bubble : bubbles(p)) EXPECT_LE(box(bubble)->width(), 320);
}

TEST_F(AITeacherPanelTest, TheModeButtonSwitchesToFreeLearningAndBack) {
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  auto* mode = p->findChild<QAbstractButton*>("aiTeacherMode");
  // The button names the mode a click leads to, not the current one: "Free" while locked to the
  // chapter, "Lock" in free learning.
  EXPECT_EQ(mode->text(), "Free");
  click(p, "aiTeacherMode");
  EXPECT_EQ(read(aiTeacherProvider).state().mode, AITeacherMode::freeLearning);
  EXPECT_EQ(mode->text(), "Lock");
  EXPECT_EQ(line(p, "aiTeacherSubtitle"), "Free · —");
  click(p, "aiTeacherMode");
  EXPECT_EQ(mode->text(), "Free");

  auto* detail = p->findChild<QAbstractButton*>("aiTeacherDetail");
  EXPECT_EQ(detail->text(), "Detail");
  click(p, "aiTeacherDetail");
  EXPECT_EQ(detail->text(), "Detail ✓");
  EXPECT_TRUE(read(aiTeacherProvider).state().wantDetailed);
}

TEST_F(AITeacherPanelTest, TheErrorStripShowsUntilClosedAndTheStopVoiceButtonWhileSpeaking) {
  // Only the recogniser is missing. The voice still works, so one panel can show the error strip
  // first and the stop button afterwards.
  stt->available = false;
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  EXPECT_FALSE(shown(p, "aiTeacherError"));
  click(p, "aiTeacherMic");
  ASSERT_TRUE(spinUntil([&] { return shown(p, "aiTeacherError"); }));
  EXPECT_EQ(line(p, "aiTeacherErrorText"), "Microphone not available on this device.");
  click(p, "aiTeacherErrorClose");
  EXPECT_FALSE(shown(p, "aiTeacherError"));

  EXPECT_FALSE(shown(p, "aiTeacherStopVoice"));
  await(read(aiResponseCacheProvider).put(std::nullopt, "Hi?", "Hello."));
  field(p)->setText("Hi?");
  click(p, "aiTeacherSend");
  // The fake voice does not finish by itself, so the button stays until it is clicked and cannot
  // vanish before the check.
  ASSERT_TRUE(spinUntil([&] { return shown(p, "aiTeacherStopVoice"); }));
  EXPECT_EQ(p->findChild<QAbstractButton*>("aiTeacherStopVoice")->toolTip(), "Stop voice");
  click(p, "aiTeacherStopVoice");
  ASSERT_TRUE(spinUntil([&] { return !shown(p, "aiTeacherStopVoice"); }));
  EXPECT_FALSE(read(aiTeacherProvider).state().isSpeaking);
}

TEST_F(AITeacherPanelTest, TheSpeechPluginsOpenOnlyAfterThePanelsFirstFrame) {
  // Built by hand and not with show(), to look at the panel before it has a window. exists() asks
  // about the provider without creating it, as read() would.
  auto* p = new AITeacherPanel(*container);
  EXPECT_FALSE(container->exists(aiTeacherProvider));
  EXPECT_TRUE(p->findChild<AppText*>("aiTeacherEmpty")->isVisibleTo(p));
  m_window = showInWindow(p, 420, 360);
  // Once the window is shown, the notifier is created and the voice engine opens; the empty text
  // then gives way to the welcome.
  ASSERT_TRUE(spinUntil([&] { return container->exists(aiTeacherProvider) && !tts->engines.isEmpty(); }));
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  EXPECT_FALSE(p->findChild<AppText*>("aiTeacherEmpty")->isVisibleTo(p));
}

TEST_F(AITeacherPanelTest, WhatIsHeardShowsUnderTheChatAndTheMicrophoneStops) {
  AITeacherPanel* p = show();
  ASSERT_TRUE(spinUntil([&] { return bubbles(p).size() == 1; }));
  click(p, "aiTeacherMic");
  ASSERT_TRUE(read(aiTeacherProvider).state().isListening);
  stt->hear("what is <b>light</b>", false);
  drainEvents();
  EXPECT_EQ(line(p, "aiTeacherTranscript"), "what is <b>light</b>");
  // Heard words are shown as they are. With rich text the tags would vanish and "light" would turn
  // bold.
  EXPECT_EQ(p->findChild<AppText*>("aiTeacherTranscript")->textFormat(), Qt::PlainText);
  // The same button starts and stops: the second click reaches the recogniser as one stop.
  click(p, "aiTeacherMic");
  EXPECT_EQ(stt->stops, 1);
  EXPECT_FALSE(read(aiTeacherProvider).state().isListening);
}

}  // namespace
