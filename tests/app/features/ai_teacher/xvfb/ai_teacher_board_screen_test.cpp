// The AI teacher's chat in the board's control panel, for a person to look at: a fresh chat, an answer
// streaming in, and the error strip, in both languages and display modes.
#include "../../smart_board/board_fixture.h"

#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "core/security/secure_settings_service.h"
#include "engine/plugin_registry.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "features/ai_teacher/presentation/widgets/ai_teacher_panel.h"
#include "support/fake_text_to_speech.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/screen_shots.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace board_test;

namespace {

class AITeacherBoardScreenTest : public BoardFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    deployment.generativeAiEndpoint = server.baseUrl();
    BoardFixture::SetUp();
    await(read(secureSettingsServiceProvider).saveGeminiApiKey("AIzaBoardKey"));
  }
  void TearDown() override {
    if (container) BoardFixture::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    if (!m_tts) {
      auto voice = std::make_unique<FakeTextToSpeech>();
      m_tts = voice.get();
      m_registry.registrarForPlugin("language_tts").addPlugin(std::move(voice));
    }
    return {platformScreenProvider.overrideWithValue(screen),
            appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  // The board with its control panel scrolled to the chat, once the chat has its welcome.
  QWidget* chatOnBoard(const ScreenShot& shot) {
    SmartBoardPage* page = openBoard(shot.windowSize());
    if (!page || !page->controlPanel()) return nullptr;
    QWidget* slot = page->controlPanel()->findChild<QWidget*>("aiTeacherSlot");
    if (!slot) return nullptr;
    EXPECT_TRUE(spinUntil([&] { return !read(aiTeacherProvider).state().messages.isEmpty(); }));
    if (auto* scroll = page->controlPanel()->findChild<QScrollArea*>("controlPanelColumn"))
      scroll->ensureWidgetVisible(slot, 0, 0);
    drainEvents(10);
    return page->controlPanel();
  }

  void picture(QWidget* panel, const QString& state, const ScreenShot& shot) {
    drainEvents(10);
    // The chat scrolls to its newest message (in 220 ms) before the picture is taken.
    auto* conversation = panel->findChild<QScrollArea*>("aiTeacherConversation");
    ASSERT_TRUE(conversation);
    QScrollBar* bar = conversation->verticalScrollBar();
    EXPECT_TRUE(spinUntil([&] { return bar->value() == bar->maximum(); }))
        << state.toStdString() << " " << bar->value() << " of " << bar->maximum();
    EXPECT_FALSE(savePicture(*panel, "ai_teacher_board_" + state + "_" + shot.suffix()).isEmpty());
  }

  void closeBoard() {
    window.reset();
    router.reset();
    drainEvents();
  }

  HttpTestServer server{[](const auto&) { return lumora::test::HttpReply{.hangUp = true}; }};
  engine::PluginRegistry m_registry;
  FakeTextToSpeech* m_tts = nullptr;
};

TEST_F(AITeacherBoardScreenTest, AFreshChatAStreamingAnswerAndTheErrorStrip) {
  setScanned({folderChapter("Light_and_Shadow")});
  read(selectedChapterProvider).setState(folderChapter("Light_and_Shadow"));
  server.setHandler([](const auto&) {
    return lumora::test::modelStream({"Light travels in straight lines, so an object in its way leaves a dark ",
                                      "shape behind it: its shadow. "});
  });
  forEachScreenShot([&](const ScreenShot& shot) {
    // A fresh chat, greeting in the picture's language.
    if (container->exists(aiTeacherProvider)) {
      read(aiTeacherProvider).switchMode(AITeacherMode::chapterLocked);
      ASSERT_TRUE(spinUntil([&] { return read(aiTeacherProvider).state().messages.size() == 1; }));
    }
    QWidget* panel = chatOnBoard(shot);
    ASSERT_TRUE(panel);
    picture(panel, "fresh", shot);

    auto* chat = panel->findChild<AITeacherPanel*>();
    ASSERT_TRUE(chat);
    // A question of its own for each picture: an earlier one would come back from the cache at once.
    const QString question = shot.hindi ? (shot.board ? "दोपहर में छाया छोटी क्यों होती है?" : "छाया क्यों बनती है?")
                                        : (shot.board ? "Why are shadows short at noon?" : "Why do we see shadows?");
    chat->findChild<QLineEdit*>("aiTeacherField")->setText(question);
    chat->submit();
    ASSERT_TRUE(spinUntil([&] { return server.openStreams() > 0; }));
    ASSERT_TRUE(server.releasePart());
    ASSERT_TRUE(spinUntil([&] {
      const auto& messages = read(aiTeacherProvider).state().messages;
      return !messages.isEmpty() && messages.last().isStreaming && !messages.last().text.isEmpty();
    }));
    picture(panel, "streaming", shot);
    while (read(aiTeacherProvider).state().isLoading) {
      server.releasePart();
      waitForEvents(5);
    }

    // No recogniser on this machine: the microphone shows the error strip.
    read(aiTeacherProvider).toggleListening();
    ASSERT_TRUE(spinUntil([&] { return read(aiTeacherProvider).state().error.has_value(); }));
    picture(panel, "error", shot);
    read(aiTeacherProvider).clearError();
    closeBoard();
  });
}

}  // namespace
