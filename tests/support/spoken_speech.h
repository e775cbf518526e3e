#pragma once

// English speech made by the text-to-speech plugin (espeak-ng), to speak into a scripted microphone.
// Only for tests that link the speech plugins.
#include "plugins/language_tts/language_tts_plugin.h"
#include "support/scripted_input.h"
#include "support/test_util.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumora::test {

// Keeps what the speaking engine plays.
class CapturedSpeech final : public plugins::SpeechOutput {
 public:
  using SpeechOutput::SpeechOutput;
  std::optional<QString> unavailable() const override { return std::nullopt; }
  std::optional<QString> play(const QByteArray& pcm, int rate) override {
    played += pcm;
    sampleRate = rate;
    QTimer::singleShot(0, this, [this] { emit finished(); });
    return std::nullopt;
  }
  void stop() override {}
  QByteArray played;
  int sampleRate = 0;
};

inline Speech spoken(const QString& text) {
  CapturedSpeech* output = nullptr;
  plugins::LanguageTtsPlugin tts([&](QObject* parent) { return output = new CapturedSpeech(parent); });
  std::unique_ptr<engine::TextToSpeechEngine> engine(tts.createEngine(nullptr));
  EXPECT_EQ(engine->setLanguage("en-US"), std::nullopt);
  engine->awaitSpeakCompletion(true);
  bool done = false;
  engine->speak(text, [&](std::optional<QString>) { done = true; });
  EXPECT_TRUE(spinUntil([&] { return done; }, 20000));
  return {output->played, output->sampleRate};
}

}  // namespace lumora::test
