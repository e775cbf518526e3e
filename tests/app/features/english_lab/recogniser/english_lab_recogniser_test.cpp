// The lab's phrase list on the real recogniser (pocketsphinx with its US English model): every sentence
// the lab teaches, spoken by espeak-ng and resampled to 16 kHz, should mostly come back exactly.
#include "features/english_lab/data/english_lab_service.h"
#include "plugins/speech_to_text/speech_to_text_plugin.h"

#include "kit/clock.h"
#include "support/spoken_speech.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace lumora::test;

class LabRecogniserTest : public ::testing::Test {
 protected:
  LabRecogniserTest()
      : plugin({.modelDir = plugins::SpeechToTextPlugin::installedModelDir(),
                .inputs = [this](QObject* parent) { return input = new ScriptedInput(parent); }}) {
    available = plugin.initialize(
        &listener, [](const QString&) {}, [](const QString&) {});
  }

  // What the recogniser gives for `text` spoken once: the final result, empty for none.
  QString hear(const QString& text, const QStringList& phrases) {
    const Speech speech = spoken(text);
    QString final;
    plugin.listen(&listener, {.localeId = "en_IN", .phrases = phrases},
                  [&](const engine::SpeechRecognitionResult& r) {
                    if (r.final) final = r.words;
                  });
    // The first listening waits for its decoder, made on a worker.
    spinUntil([this] { return input->started; }, 60000);
    input->say(speech);
    plugin.stop();
    return final;
  }

  kit::ScopedFakeClock clock;
  QObject listener;
  ScriptedInput* input = nullptr;
  plugins::SpeechToTextPlugin plugin;
  bool available = false;
};

TEST_F(LabRecogniserTest, MostTaughtSentencesComeBackExactly) {
  ASSERT_TRUE(available) << "the recogniser or its model is not installed";
  const QStringList phrases = EnglishLabService::listeningPhrases();
  ASSERT_EQ(phrases.size(), 90);
  int exact = 0, none = 0;
  QStringList others;
  for (const QString& phrase : phrases) {
    const QString heard = hear(phrase, phrases);
    if (heard == phrase) {
      ++exact;
    } else if (heard.isEmpty()) {
      ++none;
    } else {
      others << phrase + " -> " + heard;
    }
  }
  RecordProperty("exact", exact);
  RecordProperty("none", none);
  std::printf("lab phrases: %d exact, %d none, %d another\n", exact, none, static_cast<int>(others.size()));
  for (const QString& line : others) std::printf("  %s\n", qPrintable(line));
  EXPECT_GE(exact, 70);

  // Speech outside the list: how often it is taken for one of the lab's sentences.
  const QStringList outside = {"The river flows into the sea.",
                               "My father drives a red truck.",
                               "Please close the window.",
                               "We planted trees near the temple.",
                               "The cricket match starts at noon.",
                               "Birds fly south in winter.",
                               "I lost my pencil box.",
                               "Mangoes are sweet in summer.",
                               "The train was late again.",
                               "She sings a song every morning."};
  int taken = 0;
  for (const QString& sentence : outside) {
    if (!hear(sentence, phrases).isEmpty()) ++taken;
  }
  std::printf("outside the list: %d of %d taken for a lab sentence\n", taken,
              static_cast<int>(outside.size()));
}

}  // namespace
