#pragma once

// The AI teacher over the app test device: a loopback model server, the program's clock held still,
// a saved model key, and fake speech plugins (a voice that finishes when told, a scripted recogniser).
#include "core/platform/app_plugins.h"
#include "core/security/secure_settings_service.h"
#include "engine/plugin_registry.h"
#include "features/ai_teacher/data/ai_response_cache.h"
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "kit/clock.h"

#include "support/app_test_device.h"
#include "support/fake_speech_to_text.h"
#include "support/fake_text_to_speech.h"
#include "support/http_test_server.h"
#include "support/model_api_replies.h"
#include "support/started_task.h"
#include "support/test_util.h"

#include <QStringList>

namespace ai_teacher_test {

using namespace lumora::test;

inline ChapterContent chapter(const QString& name, const QString& subject = "Science") {
  return ChapterContent{.className = "Class_8", .subject = subject, .chapterName = name};
}

// A long streamed answer: five sentences, more than the chain keeps of an answer that is not detailed.
inline const QStringList kLongAnswerParts = {
    "Plants make their own food from sunlight, water and air in a process called photosynthesis. ",
    "The green chlorophyll in the leaves catches the light and turns it into chemical energy. ",
    "Water comes up from the roots through thin tubes in the stem to reach every leaf. ",
    "Carbon dioxide enters the leaf through tiny pores that open and close on its surface. ",
    "Oxygen leaves the plant as a by-product, and we breathe it in every day."};

inline QString joined(const QStringList& parts) {
  return parts.join(QString()).trimmed();
}

class AITeacherFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    deployment.generativeAiEndpoint = server.baseUrl();
    AppTestDevice::SetUp();
    await(read(secureSettingsServiceProvider).saveGeminiApiKey("AIzaTeacherKey"));
  }

  std::vector<kit::Override> extraOverrides() override {
    if (!tts) {
      auto voice = std::make_unique<FakeTextToSpeech>();
      tts = voice.get();
      m_registry.registrarForPlugin("language_tts").addPlugin(std::move(voice));
      auto ears = std::make_unique<FakeSpeechToText>();
      stt = ears.get();
      m_registry.registrarForPlugin("speech_to_text").addPlugin(std::move(ears));
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }

  void select(const std::optional<ChapterContent>& c) { read(selectedChapterProvider).setState(c); }

  // The notifier, started: its welcome is in the chat.
  AITeacherNotifier& teacher() {
    AITeacherNotifier& n = read(aiTeacherProvider);
    EXPECT_TRUE(spinUntil([&] { return !n.state().messages.isEmpty(); }));
    return n;
  }

  // The model answers every question with `parts`, streamed one part per releasePart().
  void modelAnswers(const QStringList& parts) {
    server.setHandler([parts](const auto&) { return modelStream(parts); });
  }

  // Starts a question; the answer may then be driven through the server.
  std::unique_ptr<StartedTask<bool>> ask(const QString& text) {
    return std::make_unique<StartedTask<bool>>(asDone(read(aiTeacherProvider).sendMessage(text)));
  }
  static QCoro::Task<bool> asDone(QCoro::Task<> task) {
    co_await std::move(task);
    co_return true;
  }
  // Releases the model's parts until the question has its answer.
  void answerAll(StartedTask<bool>& asked) {
    while (!asked.done()) {
      server.releasePart();
      waitForEvents(5);
    }
  }
  // Waits until the model's request is in and its stream open.
  void awaitStream() {
    ASSERT_TRUE(spinUntil([&] { return server.openStreams() > 0; }));
  }

  QStringList texts() const {
    QStringList out;
    for (const AIMessage& m : container->read(aiTeacherProvider).state().messages) out << m.text;
    return out;
  }

  kit::ScopedFakeClock clock;
  HttpTestServer server{[](const auto&) { return HttpReply{.hangUp = true}; }};
  engine::PluginRegistry m_registry;
  FakeTextToSpeech* tts = nullptr;
  FakeSpeechToText* stt = nullptr;
};

}  // namespace ai_teacher_test
