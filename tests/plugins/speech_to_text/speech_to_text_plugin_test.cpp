// The recogniser over pocketsphinx, fed speech that the text-to-speech plugin made.
#include "plugins/audio_input/audio_input.h"
#include "plugins/speech_to_text/phrase_decoder.h"
#include "plugins/speech_to_text/phrase_grammar.h"
#include "plugins/speech_to_text/speech_to_text_plugin.h"

#include "kit/clock.h"
#include "support/spoken_speech.h"
#include "support/test_util.h"

#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace {

using namespace std::chrono_literals;
using lumora::test::ScriptedInput;
using lumora::test::Speech;
using lumora::test::spinUntil;
using lumora::test::spoken;

// Statuses, errors and results go into one list, so that a test can check their order among each
// other. Assigning `{}` starts a new round.
struct Heard {
  QStringList events;  // "status notListening", "error ...", "partial ...", "final ..."
  QStringList finals() const { return events.filter(QRegularExpression("^final ")); }
};

class SpeechToTextTest : public ::testing::Test {
 protected:
  SpeechToTextTest()
      : plugin({.modelDir = plugins::SpeechToTextPlugin::installedModelDir(),
                .inputs = [this](QObject* parent) { return input = new ScriptedInput(parent); }}) {
    // Called in the body, when all members exist, because the callbacks write to `heard`, which is
    // declared after the plugin. The result is kept for the tests that cannot go on without a
    // recogniser.
    available = plugin.initialize(
        &listener, [this](const QString& s) { heard.events << "status " + s; },
        [this](const QString& e) { heard.events << "error " + e; });
  }

  void listen(const QString& locale, const QStringList& phrases) {
    // The two times run on the fake clock: a test ends the listening by advancing it, without
    // waiting.
    plugin.listen(&listener,
                  {.localeId = locale,
                   .phrases = phrases,
                   .listenFor = 10s,
                   .pauseFor = 2s,
                   .partialResults = true,
                   .cancelOnError = true},
                  [this](const engine::SpeechRecognitionResult& r) {
                    heard.events << (r.final ? "final " : "partial ") + r.words;
                  });
  }

  // The decoder is made on a worker: true once the microphone is open.
  bool opened() {
    // "status done" ends the wait as well, so a refused listening fails at once and does not use
    // up the 60 seconds.
    spinUntil([this] { return heard.events.contains("status listening") || heard.events.contains("status done"); },
              60000);
    return heard.events.contains("status listening") && input->started;
  }

  // Declared first, so the fake clock is in place before the plugin is made and stays until the
  // plugin is gone.
  kit::ScopedFakeClock clock;
  QObject listener;
  ScriptedInput* input = nullptr;
  plugins::SpeechToTextPlugin plugin;
  bool available = false;
  Heard heard;
};

// All three end in "chapter" and two begin with "close the", so a match has to rest on the word in
// the middle.
const QStringList kChapterPhrases = {"open the science chapter", "close the mathematics chapter",
                                     "close the history chapter"};

TEST_F(SpeechToTextTest, EachPhraseSpokenComesBackExactlyAsTheFinalResult) {
  ASSERT_TRUE(available);
  for (const QString& phrase : kChapterPhrases) {
    const Speech speech = spoken(phrase);
    ASSERT_GT(speech.sampleRate, 16000);
    heard = {};
    listen("en_IN", kChapterPhrases);
    ASSERT_TRUE(opened()) << heard.events.join(" | ").toStdString();
    input->say(speech);
    // Two seconds with nothing said end the listening.
    clock.clock.advance(1900ms);
    EXPECT_TRUE(plugin.isListening());
    clock.clock.advance(100ms);
    EXPECT_FALSE(plugin.isListening());
    EXPECT_FALSE(input->started);
    EXPECT_EQ(heard.finals(), QStringList{"final " + phrase}) << heard.events.join(" | ").toStdString();
    EXPECT_EQ(heard.events.first(), "status listening");
    // The final result comes before the closing statuses, so a listener that finishes on "done"
    // has it by then.
    EXPECT_EQ(heard.events.mid(heard.events.size() - 3),
              (QStringList{"final " + phrase, "status notListening", "status done"}));
  }
}

TEST_F(SpeechToTextTest, SpeechOutsideThePhrasesGivesNoFinalResult) {
  ASSERT_TRUE(available);
  const Speech speech = spoken("Today we will read about light.");
  // Both en_US and en_IN are served, as the other tests show. Speech that fits no phrase is not
  // forced onto the nearest one: the listening closes with its two usual statuses and without a
  // final result.
  listen("en_US", kChapterPhrases);
  ASSERT_TRUE(opened());
  input->say(speech);
  plugin.stop();
  EXPECT_EQ(heard.finals(), QStringList{});
  EXPECT_EQ(heard.events.mid(heard.events.size() - 2), (QStringList{"status notListening", "status done"}));
}

TEST_F(SpeechToTextTest, WordsTheDictionaryLacksAreGuessedSoTheGrammarLoads) {
  // create() gives either a decoder or an error text. The text is read only when the assertion
  // fails, which is when the variant holds it.
  auto made = plugins::PhraseDecoder::create(plugins::SpeechToTextPlugin::installedModelDir(),
                                             {"open the maths chapter", "close the history chapter"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<plugins::PhraseDecoder>>(made))
      << std::get<QString>(made).toStdString();
  // Just "maths" had to be guessed; the other words of both phrases come from the dictionary.
  EXPECT_EQ(std::get<std::unique_ptr<plugins::PhraseDecoder>>(made)->guessedWords(), QStringList{"maths"});
  listen("en_IN", {"open the maths chapter"});
  EXPECT_TRUE(opened()) << heard.events.join(" | ").toStdString();
}

TEST_F(SpeechToTextTest, RefusedListeningReportsItsErrorFromTheEventLoop) {
  struct Case {
    QString locale;
    QStringList phrases;
    QString error;
  };
  // "..." and "?" hold no words, so that list counts as empty and gives the same error as a list
  // without entries.
  for (const Case& c :
       {Case{"hi_IN", kChapterPhrases, "language not available"},
        Case{"fr_FR", kChapterPhrases, "language not available"}, Case{"en_US", {}, "phrase list missing"},
        Case{"en_IN", {"...", "?"}, "phrase list missing"}}) {
    heard = {};
    listen(c.locale, c.phrases);
    EXPECT_FALSE(plugin.isListening());
    // Nothing may arrive while listen() is still running: the caller hears of the refusal only
    // once the event loop turns.
    EXPECT_TRUE(heard.events.isEmpty());
    lumora::test::drainEvents();
    EXPECT_EQ(heard.events, (QStringList{"error " + c.error, "status notListening", "status done"}))
        << c.locale.toStdString();
  }
}

TEST_F(SpeechToTextTest, ListeningEndsAfterItsLimitAndAnInputFailureDropsWhatWasHeard) {
  ASSERT_TRUE(available);
  // The pause is set to 60 s so that only the 10 s limit can end this listening, at 9999 + 1 ms.
  plugin.listen(&listener,
                {.localeId = "en_IN", .phrases = kChapterPhrases, .listenFor = 10s, .pauseFor = 60s},
                [this](const engine::SpeechRecognitionResult& r) { heard.events << "result " + r.words; });
  ASSERT_TRUE(opened());
  clock.clock.advance(9999ms);
  EXPECT_TRUE(plugin.isListening());
  clock.clock.advance(1ms);
  EXPECT_FALSE(plugin.isListening());

  heard = {};
  listen("en_IN", kChapterPhrases);
  ASSERT_TRUE(opened());
  input->say(spoken("open the science chapter"));
  // A stop or a pause gives the phrase as the final result, but a failing input drops it, though
  // the whole phrase was said: the error takes its place before the closing statuses.
  input->fail("The audio input device stopped");
  EXPECT_FALSE(plugin.isListening());
  EXPECT_EQ(heard.finals(), QStringList{});
  EXPECT_EQ(heard.events.mid(heard.events.size() - 3),
            (QStringList{"error The audio input device stopped", "status notListening", "status done"}));
}

TEST_F(SpeechToTextTest, TheDecoderIsMadeWhileTheUiThreadGoesOnAndIsKeptForTheSamePhrases) {
  ASSERT_TRUE(available);
  int beats = 0;
  QTimer beat;
  // A timer of interval 0 fires on each turn of the event loop. More than one beat between
  // listen() and the open microphone means that the loop went on while the decoder was made.
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
  beat.start();
  listen("en_IN", kChapterPhrases);
  // The plugin counts as listening from the call on, before the microphone is open or any status
  // was sent.
  EXPECT_TRUE(plugin.isListening());
  EXPECT_FALSE(input->started);
  EXPECT_TRUE(heard.events.isEmpty());
  const int beatsAtListen = beats;
  ASSERT_TRUE(opened()) << heard.events.join(" | ").toStdString();
  EXPECT_GT(beats - beatsAtListen, 1);

  plugin.stop();
  heard = {};
  listen("en_IN", kChapterPhrases);
  // No wait this time: with the same phrases the kept decoder is used, so the microphone opens
  // inside listen().
  EXPECT_TRUE(input->started);
  EXPECT_EQ(heard.events, QStringList{"status listening"});
}

TEST_F(SpeechToTextTest, AStopOrAnotherListeningWhileTheDecoderIsMadeLeavesItUnopened) {
  ASSERT_TRUE(available);
  listen("en_IN", kChapterPhrases);
  // Stopped before the event loop has turned, so the decoder cannot have been taken in yet. The
  // closing statuses come at once, without a "listening" before them.
  plugin.stop();
  EXPECT_FALSE(plugin.isListening());
  EXPECT_EQ(heard.events, (QStringList{"status notListening", "status done"}));
  // The decoder is finished and taken in: the stopped listening stays closed.
  QThreadPool::globalInstance()->waitForDone();
  // The worker is done by now, but its result reaches this thread through the event loop. Without
  // this call the checks below would pass merely because nothing had arrived.
  lumora::test::drainEvents();
  EXPECT_FALSE(plugin.isListening());
  EXPECT_FALSE(input->started);
  EXPECT_EQ(heard.events, (QStringList{"status notListening", "status done"}));

  // A listening of another component ends the one still waiting for its decoder.
  QObject other;
  QStringList otherEvents;
  plugin.initialize(&other, [&](const QString& s) { otherEvents << "status " + s; }, {});
  heard = {};
  listen("en_IN", {"open the door"});
  // One listening runs at a time. The waiting one gets its closing statuses inside this call, and
  // from then on events go to `other` alone, even when the decoders are ready.
  plugin.listen(&other, {.localeId = "en_IN", .phrases = {"close the door"}}, {});
  EXPECT_EQ(heard.events, (QStringList{"status notListening", "status done"}));
  ASSERT_TRUE(spinUntil([&] { return !otherEvents.isEmpty(); }, 60000));
  EXPECT_EQ(otherEvents, QStringList{"status listening"});
  EXPECT_TRUE(input->started);
  EXPECT_EQ(heard.events, (QStringList{"status notListening", "status done"}));
}

TEST(SpeechToTextLifetime, ARecogniserGoneWhileItsDecoderIsMadeIsLeftAlone) {
  QObject listener;
  QStringList events;
  auto plugin = std::make_unique<plugins::SpeechToTextPlugin>(plugins::SpeechToTextPlugin::Options{
      .modelDir = plugins::SpeechToTextPlugin::installedModelDir(),
      .inputs = [](QObject* parent) { return new ScriptedInput(parent); }});
  ASSERT_TRUE(plugin->initialize(&listener, [&](const QString& s) { events << s; }, {}));
  plugin->listen(&listener, {.localeId = "en_IN", .phrases = kChapterPhrases}, {});
  // Destroyed while the worker may still be busy. The late result must not touch the plugin that
  // is gone, and the listener hears nothing, not even the closing statuses.
  plugin.reset();
  QThreadPool::globalInstance()->waitForDone();
  lumora::test::drainEvents();
  EXPECT_TRUE(events.isEmpty());
}

TEST(SpeechToTextAvailability, NeedsAnInputDeviceAndTheModel) {
  QObject listener;
  const QString empty = lumora::test::freshDir("no_speech_model");
  struct Case {
    QString modelDir;
    std::optional<QString> missingDevice;
    bool available;
  };
  for (const Case& c :
       {Case{plugins::SpeechToTextPlugin::installedModelDir(), std::nullopt, true},
        Case{plugins::SpeechToTextPlugin::installedModelDir(), "No audio input device", false},
        Case{empty, std::nullopt, false}}) {
    // `missing` is set before the input is handed over, so that initialize() already finds the
    // device absent. Either lack, device or model, is enough to make it return false.
    plugins::SpeechToTextPlugin plugin({.modelDir = c.modelDir, .inputs = [&](QObject* parent) {
                                          auto* input = new ScriptedInput(parent);
                                          input->missing = c.missingDevice;
                                          return input;
                                        }});
    EXPECT_EQ(plugin.initialize(&listener, {}, {}), c.available) << c.modelDir.toStdString();
  }
}

TEST(PhraseGrammar, SpellsPhrasesAsTheRecogniserHearsThem) {
  struct Case {
    QString phrase;
    QStringList words;
  };
  // Words come out in lower case and without punctuation, a digit is spelled out ("8" gives
  // "eight") and an apostrophe inside a word stays. A phrase of spaces gives no words.
  for (const Case& c : {Case{"Open the Science chapter!", {"open", "the", "science", "chapter"}},
                        Case{"class 8, it's", {"class", "eight", "it's"}}, Case{"  ", {}}}) {
    EXPECT_EQ(plugins::phraseWords(c.phrase), c.words) << c.phrase.toStdString();
  }
  // Each word list becomes one alternative of a single public rule, so only whole phrases can
  // match.
  EXPECT_EQ(plugins::jsgfGrammar({{"open", "it"}, {"close", "it"}}),
            "#JSGF V1.0;\ngrammar phrases;\npublic <phrase> = open it | close it;\n");
}

TEST(PhraseGrammar, GuessesWordsTheDictionaryLacks) {
  const QHash<QString, QString> known = {{"math", "M AE TH"}, {"bus", "B AH S"}, {"cell", "S EH L"}};
  struct Case {
    QString word;
    QString phones;
  };
  // A known stem keeps its phones and the ending follows its last sound: S after the TH of "math",
  // IH Z after the S of "bus", Z after the L of "cell". "zorp" and "shine" have no stem here and
  // go by their letters, with "sh" as one sound and the last "e" silent.
  for (const Case& c : {Case{"maths", "M AE TH S"}, Case{"buses", "B AH S IH Z"}, Case{"cell's", "S EH L Z"},
                        Case{"zorp", "Z AO R P"}, Case{"shine", "SH IH N"}}) {
    EXPECT_EQ(plugins::guessPronunciation(c.word, known), c.phones) << c.word.toStdString();
  }
}

TEST(PcmResampler, ChunksGiveTheSamplesOfOneWholeAndChannelsAreAveraged) {
  QAudioFormat format;
  format.setSampleRate(22050);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  QByteArray ramp;
  for (qint16 i = 0; i < 2205; ++i) {
    // The ramp rises by 10 a sample and ends at 22040, within 16 bits. A sample lost or doubled
    // between chunks would therefore show as a difference well above 1.
    const qint16 v = static_cast<qint16>(i * 10);
    ramp.append(reinterpret_cast<const char*>(&v), 2);
  }
  plugins::PcmResampler whole(format);
  const QByteArray once = whole.push(ramp);
  // 2205 samples at 22050 Hz last 0.1 s, which is 1600 samples at 16 kHz, give or take one at the
  // end.
  EXPECT_NEAR(once.size() / 2, 1600, 1);
  plugins::PcmResampler pieces(format);
  QByteArray chunked;
  // 333 is odd, so chunks end in the middle of a 2-byte sample. The resampler has to carry that
  // half, and its place between two samples, over to the next push.
  for (qsizetype at = 0; at < ramp.size(); at += 333) chunked += pieces.push(ramp.mid(at, 333));
  // The same samples, give or take the rounding of where each falls between two.
  ASSERT_EQ(chunked.size(), once.size());
  for (qsizetype i = 0; i + 1 < once.size(); i += 2) {
    qint16 a, b;
    std::memcpy(&a, once.constData() + i, 2);
    std::memcpy(&b, chunked.constData() + i, 2);
    ASSERT_LE(std::abs(a - b), 1) << i;
  }

  QAudioFormat stereo;
  stereo.setSampleRate(16000);
  stereo.setChannelCount(2);
  stereo.setSampleFormat(QAudioFormat::Float);
  plugins::PcmResampler mix(stereo);
  // Left and right in turn: 0.5 and 0.0 average to 0.25, which times 32768 is 8192, and the second
  // frame gives -8192 in the same way.
  const float frames[] = {0.5F, 0.0F, -0.25F, -0.25F, 1.0F, 1.0F};
  const QByteArray out = mix.push(QByteArray(reinterpret_cast<const char*>(frames), sizeof frames));
  ASSERT_EQ(out.size(), 4);  // the last frame waits for the next to be interpolated against
  qint16 samples[2];
  std::memcpy(samples, out.constData(), 4);
  EXPECT_EQ(samples[0], 8192);
  EXPECT_EQ(samples[1], -8192);
}

}  // namespace
