/*
 * Tests speech from the unit conversions up to whole utterances, which are played into memory
 * instead of a sound device. A Rig gives the plugin a factory for BufferOutput, whose collected
 * bytes the tests measure for length and loudness. Synthesis runs on a thread of its own, so the
 * tests spin the event loop until a callback has recorded its result. The synthesizer is one
 * instance shared by the whole process, which is why the first-use test depends on running before
 * the others.
 */
#include "plugins/language_tts/espeak_parameters.h"
#include "plugins/language_tts/espeak_synthesizer.h"
#include "plugins/language_tts/language_tts_plugin.h"

#include "support/test_util.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>

namespace {

using lumora::test::spinUntil;

// Takes what it is given to play into memory and reports it played, from the event loop.
class BufferOutput final : public plugins::SpeechOutput {
 public:
  using SpeechOutput::SpeechOutput;
  std::optional<QString> unavailable() const override { return missing; }
  std::optional<QString> play(const QByteArray& pcm, int rate) override {
    played += pcm;
    sampleRate = rate;
    // Reporting from inside play() would re-enter the caller before it has the return value. With
    // `this` as context the timer's call is dropped if the output is destroyed first.
    QTimer::singleShot(0, this, [this] { emit finished(); });
    return std::nullopt;
  }
  void stop() override { ++stops; }

  QByteArray played;
  int sampleRate = 0;
  int stops = 0;
  std::optional<QString> missing;
};

// `output` is declared before `plugin`, so it is already initialised when the factory writes to
// it. It points at the output made last, because each createEngine() call replaces it. The engine
// is declared last and so is destroyed before the plugin.
struct Rig {
  Rig() : plugin([this](QObject* parent) { return output = new BufferOutput(parent); }) {
    engine.reset(plugin.createEngine(nullptr));
  }
  BufferOutput* output = nullptr;
  plugins::LanguageTtsPlugin plugin;
  std::unique_ptr<engine::TextToSpeechEngine> engine;
};

// Gives the highest absolute value among the 16-bit samples, or 0 for empty data. An odd last byte
// is ignored, and memcpy avoids reading a sample from an unaligned address. Widening to int before
// abs() lets -32768 count as 32768.
int loudest(const QByteArray& pcm) {
  int peak = 0;
  for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
    qint16 sample;
    std::memcpy(&sample, pcm.constData() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

// Holds the synthesis thread before the library has started: a cancelled utterance reports without
// starting it, and its report waits here until released (by the test, or by the watchdog when a call
// on the UI thread waited for the thread instead of answering).
class HeldSynthesisThread {
 public:
  HeldSynthesisThread() {
    plugins::EspeakSynthesizer::instance().submit({}, {}, std::make_shared<std::atomic_bool>(true),
                                                  [this](plugins::EspeakAudio) {
                                                    std::unique_lock lock(m_mutex);
                                                    m_held = true;
                                                    m_changed.notify_all();
                                                    // The wait gives up the mutex, so release() can take
                                                    // it. After ten seconds it ends with m_released
                                                    // still false, which is what marks the watchdog.
                                                    m_changed.wait_for(lock, std::chrono::seconds(10),
                                                                       [this] { return m_released; });
                                                    m_byWatchdog = !m_released;
                                                  });
    std::unique_lock lock(m_mutex);
    // The constructor returns once the synthesis thread sits in the callback, so whatever a test
    // does afterwards meets a thread that is really held.
    m_changed.wait(lock, [this] { return m_held; });
  }
  ~HeldSynthesisThread() { release(); }
  // True when the thread had to let itself go.
  bool release() {
    // Calling this again is harmless, so a test can read the answer and leave the destructor to
    // repeat the call.
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
    return m_byWatchdog;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_released = false;
  bool m_byWatchdog = false;
};

// Runs first in this program: the library must not have started yet.
TEST(LanguageTtsFirstUse, LanguageAndVoiceAreSetWithoutWaitingForTheLibraryToStart) {
  ASSERT_FALSE(plugins::EspeakSynthesizer::instance().listedVoices()) << "run this test first";
  HeldSynthesisThread held;
  Rig rig;
  struct Case {
    QString locale;
    QVariantMap voice;
    std::optional<QString> spoken;  // what speaking reports
  };
  const QList<Case> cases = {
      {"hi-IN", {{"name", "Hindi"}, {"locale", "hi"}}, std::nullopt},
      {"hi-IN", {{"name", "No Such Voice"}, {"locale", "hi"}}, "No installed voice is named No Such Voice"},
      {"xx-YY", {}, "No installed voice speaks xx-yy"},
  };
  std::vector<std::unique_ptr<engine::TextToSpeechEngine>> engines;
  std::vector<BufferOutput*> outputs;
  for (const Case& c : cases) {
    engines.emplace_back(rig.plugin.createEngine(nullptr));
    // The next createEngine() replaces rig.output, so the pointer is saved for each case.
    outputs.push_back(rig.output);
    // Even "xx-YY" and "No Such Voice" are accepted here, as there is no voice list yet to check
    // them against. Once voices() has been asked, the same calls return an error, as a later test
    // shows.
    EXPECT_EQ(engines.back()->setLanguage(c.locale), std::nullopt);
    if (!c.voice.isEmpty()) EXPECT_EQ(engines.back()->setVoice(c.voice), std::nullopt);
  }
  EXPECT_FALSE(held.release()) << "a call on the UI thread waited for the synthesis thread";

  // Looked up when speaking: an unknown one fails its utterance with the message the call would have given.
  QList<std::optional<std::optional<QString>>> reports(cases.size());
  for (qsizetype i = 0; i < cases.size(); ++i) {
    engines[i]->awaitSpeakCompletion(true);
    engines[i]->speak("नमस्ते", [&reports, i](std::optional<QString> error) { reports[i] = error; });
  }
  ASSERT_TRUE(spinUntil([&] { return std::ranges::all_of(reports, [](const auto& r) { return r.has_value(); }); },
                        20000));
  for (qsizetype i = 0; i < cases.size(); ++i) EXPECT_EQ(*reports[i], cases[i].spoken) << i;
  EXPECT_GT(loudest(outputs[0]->played), 1000);
}

TEST(EspeakParameters, MapRateAndPitchToEspeakUnits) {
  struct Case {
    double rate;
    int wordsPerMinute;
  };
  for (const Case& c : {Case{0.3, 116}, Case{0.45, 134}, Case{0.85, 182}, Case{1.0, 200}}) {
    EXPECT_EQ(plugins::espeakParametersFor(c.rate, 1.0, 1.0).wordsPerMinute, c.wordsPerMinute) << c.rate;
  }
  struct PitchCase {
    double pitch;
    int espeak;
  };
  // Pitch is scaled by 50 and held within 0 to 100: 2.5 would give 125 and becomes 100, -1.0 would
  // give -50 and becomes 0.
  for (const PitchCase& c : {PitchCase{0.5, 25}, PitchCase{1.0, 50}, PitchCase{2.0, 100}, PitchCase{2.5, 100},
                             PitchCase{-1.0, 0}}) {
    EXPECT_EQ(plugins::espeakParametersFor(0.5, c.pitch, 1.0).pitch, c.espeak) << c.pitch;
  }
  EXPECT_EQ(plugins::espeakParametersFor(0.5, 1.0, 0.8).volume, 80);
  // Halves go away from zero (12.5 -> 13), where C's own rounding would give 12.
  EXPECT_EQ(plugins::espeakParametersFor(0.5, 0.25, 1.0).pitch, 13);
  EXPECT_EQ(plugins::espeakParametersFor(0.5, 1.0, 0.125).volume, 13);
}

TEST(EspeakParameters, LocalesGetAnUpperCaseRegion) {
  struct Case {
    const char* espeak;
    const char* locale;
  };
  // A two-letter second part counts as a region and is raised, as in "en-gb-x-rp"; the four-letter
  // "latn" stays as it is.
  for (const Case& c : {Case{"hi", "hi"}, Case{"en-us", "en-US"}, Case{"en-gb-x-rp", "en-GB-x-rp"},
                        Case{"cmn-latn-pinyin", "cmn-latn-pinyin"}}) {
    EXPECT_EQ(plugins::localeOfEspeakLanguage(c.espeak), c.locale);
  }
  // The code ends at a hyphen, not at an underscore, and is lower-cased: "hi_IN" stays whole and
  // becomes "hi_in".
  EXPECT_EQ(plugins::languageCodeOf("hi-IN"), "hi");
  EXPECT_EQ(plugins::languageCodeOf("hi_IN"), "hi_in");
}

TEST(LanguageTtsPlugin, ListsAHindiVoiceAndNoMbrolaVoice) {
  Rig rig;
  const engine::TtsReply reply = rig.engine->voices();
  ASSERT_FALSE(reply.error) << reply.error->toStdString();
  ASSERT_EQ(reply.value.typeId(), QMetaType::QVariantList);
  bool hindi = false;
  for (const QVariant& v : reply.value.toList()) {
    const QVariantMap voice = v.toMap();
    EXPECT_FALSE(voice.value("name").toString().isEmpty());
    EXPECT_FALSE(voice.value("name").toString().startsWith("mb-")) << voice.value("name").toString().toStdString();
    if (voice.value("locale") == "hi") hindi = true;
  }
  EXPECT_TRUE(hindi);
}

TEST(LanguageTtsPlugin, SpeaksHindiIntoItsOutputAndReportsCompletion) {
  Rig rig;
  ASSERT_EQ(rig.engine->setLanguage("hi-IN"), std::nullopt);
  ASSERT_EQ(rig.engine->setSpeechRate(0.85), std::nullopt);
  int completions = 0;
  rig.engine->setCompletionHandler([&] { ++completions; });
  rig.engine->awaitSpeakCompletion(true);
  // Two layers again: the outer one stays empty until speak() reports, so a successful report,
  // itself an empty error, can be told from none.
  std::optional<std::optional<QString>> done;
  rig.engine->speak("नमस्ते, आज हम प्रकाश के बारे में पढ़ेंगे।", [&](std::optional<QString> error) { done = error; });
  ASSERT_TRUE(spinUntil([&] { return done.has_value(); }, 20000));
  EXPECT_EQ(*done, std::nullopt);
  EXPECT_EQ(completions, 1);
  EXPECT_GT(rig.output->sampleRate, 0);
  // Over a second of speech, and not silence.
  EXPECT_GT(rig.output->played.size(), rig.output->sampleRate * 2);
  EXPECT_GT(loudest(rig.output->played), 1000);
}

TEST(LanguageTtsPlugin, AVoiceOfTheListSpeaksAndAnUnknownOneIsRefused) {
  Rig rig;
  QVariantMap hindi;
  // Asking for the voices first means the list is known, so the wrong name and the wrong language
  // below are refused by the calls themselves.
  for (const QVariant& v : rig.engine->voices().value.toList()) {
    if (v.toMap().value("locale") == "hi") hindi = v.toMap();
  }
  ASSERT_FALSE(hindi.isEmpty());
  EXPECT_EQ(rig.engine->setVoice(hindi), std::nullopt);
  EXPECT_TRUE(rig.engine->setVoice({{"name", "No Such Voice"}, {"locale", "hi"}}).has_value());
  EXPECT_TRUE(rig.engine->setLanguage("xx-YY").has_value());

  // Without waiting for the end, speak reports once the voice starts; completion follows.
  int completions = 0;
  rig.engine->setCompletionHandler([&] { ++completions; });
  bool started = false;
  rig.engine->speak("नमस्ते", [&](std::optional<QString> error) {
    EXPECT_EQ(error, std::nullopt);
    started = true;
    // Checked inside the callback, where the order shows: the start must be reported before the
    // completion handler has run.
    EXPECT_EQ(completions, 0);
  });
  ASSERT_TRUE(spinUntil([&] { return completions == 1; }, 20000));
  EXPECT_TRUE(started);
  EXPECT_GT(loudest(rig.output->played), 1000);
}

TEST(LanguageTtsPlugin, WithoutASoundDeviceSpeakFailsAtOnce) {
  Rig rig;
  // Set after the engine was created, so the engine has to ask the output when it speaks and
  // cannot rely on an answer from its creation.
  rig.output->missing = QStringLiteral("No sound output device");
  rig.engine->awaitSpeakCompletion(true);
  std::optional<std::optional<QString>> done;
  int completions = 0;
  rig.engine->setCompletionHandler([&] { ++completions; });
  rig.engine->speak("नमस्ते", [&](std::optional<QString> error) { done = error; });
  ASSERT_TRUE(spinUntil([&] { return done.has_value(); }));
  EXPECT_EQ(*done, std::optional<QString>("No sound output device"));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(rig.output->played.isEmpty());
}

TEST(LanguageTtsPlugin, StopReleasesWhatWasQueuedWithoutCompletion) {
  Rig rig;
  rig.engine->awaitSpeakCompletion(true);
  int completions = 0;
  rig.engine->setCompletionHandler([&] { ++completions; });
  QList<std::optional<QString>> outcomes;
  for (const char* text : {"नमस्ते", "बच्चों"}) {
    rig.engine->speak(text, [&](std::optional<QString> error) { outcomes << error; });
  }
  rig.engine->stop();
  // No events are run between stop() and this check, so both utterances must have reported by the
  // time stop() returns, and without an error.
  EXPECT_EQ(outcomes, (QList<std::optional<QString>>{std::nullopt, std::nullopt}));
  // What the synthesis still delivers for the stopped utterance is dropped.
  lumora::test::drainEvents(50);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(rig.output->played.isEmpty());

  // The engine speaks again afterwards.
  bool done = false;
  rig.engine->speak("नमस्ते", [&](std::optional<QString>) { done = true; });
  ASSERT_TRUE(spinUntil([&] { return done; }, 20000));
  // The two stopped utterances added nothing, so the count comes from the last one alone.
  EXPECT_EQ(completions, 1);
}

}  // namespace
