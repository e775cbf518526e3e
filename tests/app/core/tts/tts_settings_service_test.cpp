/*
 * Checks how saved speech settings are stored, read back and handed to a text-to-speech engine,
 * with a recording fake in the engine's place. The tests write settings through the service or
 * straight into the settings box, then load or apply them and compare the fake's call log. That
 * log keeps its order, so the expected lists also fix the sequence of language, voice, rate, pitch
 * and volume. It grows until it is cleared, so a test that applies more than once clears it in
 * between.
 */
#include "core/tts/tts_settings_service.h"

#include "support/app_fixture.h"
#include "support/fake_text_to_speech.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumora::test::FakeTextToSpeech;

class TtsSettingsServiceTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    engine.reset(tts.createEngine(nullptr));
    // B is the one Hindi voice and stands second, and C comes after another English voice, so code
    // that simply took the first entry, or the first English one, would fail the tests below.
    tts.setVoices({{"A", "en-US"}, {"B", "hi-IN"}, {"C", "en-IN"}});
  }
  // The calls that set something, in order.
  QStringList settingCalls() const { return tts.callsOf("set"); }

  // Declared before the engine it creates, and therefore destroyed after it.
  FakeTextToSpeech tts;
  std::unique_ptr<engine::TextToSpeechEngine> engine;
  TtsSettingsService svc;
};

TEST_F(TtsSettingsServiceTest, NothingSavedLoadsTheDefaults) {
  EXPECT_EQ(svc.load(), TtsSettings{});
  EXPECT_EQ(svc.load().rate, 0.85);
  EXPECT_FALSE(svc.load().voiceName.has_value());
}

TEST_F(TtsSettingsServiceTest, SavesTheVoiceOnlyWhenPresentAndAcceptsStoredWholeNumbers) {
  svc.save({.voiceName = "B", .voiceLocale = "hi-IN", .rate = 0.6, .pitch = 1.2, .volume = 0.5});
  EXPECT_EQ(settings().get("tts_voice_name"), "B");
  EXPECT_EQ(settings().get("tts_rate"), 0.6);
  // Settings without a voice leave the stored voice in place.
  svc.save({.rate = 0.7});
  // The second save left out pitch and volume, and they fall from 1.2 and 0.5 back to their
  // defaults: only an absent voice is kept, absent numbers are written as defaults.
  EXPECT_EQ(svc.load(), (TtsSettings{.voiceName = "B", .voiceLocale = "hi-IN", .rate = 0.7}));

  // A stored integer 2 is read as 2.0, while a text in place of a number gives the default volume
  // 1.0 and not 0, which would be silence.
  settings().put("tts_pitch", 2);
  settings().put("tts_volume", "loud");
  EXPECT_EQ(svc.load().pitch, 2.0);
  EXPECT_EQ(svc.load().volume, 1.0);

  // The reset drops the numbers along with the voice: 0.7, 2 and "loud" were stored until here.
  svc.resetToDefaultVoice();
  EXPECT_EQ(svc.load(), TtsSettings{});
  EXPECT_FALSE(settings().contains("tts_voice_name"));
  EXPECT_FALSE(settings().contains("tts_voice_locale"));
}

TEST_F(TtsSettingsServiceTest, CopiesNeverClearTheVoice) {
  const TtsSettings chosen{.voiceName = "B", .voiceLocale = "hi-IN"};
  // In a copy an absent voice means "keep the old one", so copyWith() has no way to say "no
  // voice"; forgetting it takes resetToDefaultVoice().
  EXPECT_EQ(chosen.copyWith({.rate = 0.62, .pitch = 1.0}),
            (TtsSettings{.voiceName = "B", .voiceLocale = "hi-IN", .rate = 0.62, .pitch = 1.0}));
  EXPECT_EQ(chosen.copyWith({.voiceName = "C", .voiceLocale = "en-IN"}).voiceName, "C");
}

TEST_F(TtsSettingsServiceTest, ApplyWithNothingSavedSpeaksHindiWithTheFirstHindiVoice) {
  svc.apply(engine.get());
  // The whole log is compared here to show that, with no voice saved, the engine is asked for its
  // list after the language is set and before a voice is chosen.
  EXPECT_EQ(tts.calls, (QStringList{"setLanguage hi-IN", "voices", "setVoice B hi-IN", "setSpeechRate 0.85",
                                    "setPitch 1", "setVolume 1"}));
}

TEST_F(TtsSettingsServiceTest, ApplyForEnglishPicksTheIndianEnglishVoiceThatRanksFirst) {
  svc.apply(engine.get(), QStringLiteral("en-IN"));
  // A (en-US) is listed before C, yet the exact en-IN locale wins.
  EXPECT_EQ(settingCalls(), (QStringList{"setLanguage en-IN", "setVoice C en-IN", "setSpeechRate 0.85",
                                         "setPitch 1", "setVolume 1"}));
}

TEST_F(TtsSettingsServiceTest, ASavedVoiceOfAnotherLanguageIsPassedByAndUsedAgainLater) {
  svc.save({.voiceName = "B", .voiceLocale = "hi-IN", .rate = 0.62, .pitch = 1.35, .volume = 0.4});
  svc.apply(engine.get(), QStringLiteral("en-IN"));
  // Only the voice depends on the language: C replaces the Hindi B, while rate, pitch and volume
  // stay as saved.
  EXPECT_EQ(settingCalls(), (QStringList{"setLanguage en-IN", "setVoice C en-IN", "setSpeechRate 0.62",
                                         "setPitch 1.35", "setVolume 0.4"}));
  EXPECT_EQ(svc.load().voiceName, "B");

  tts.calls.clear();
  svc.apply(engine.get());
  // No "voices" entry this time: a saved voice that fits the language is set without asking for
  // the list.
  EXPECT_EQ(tts.calls, (QStringList{"setLanguage hi-IN", "setVoice B hi-IN", "setSpeechRate 0.62",
                                    "setPitch 1.35", "setVolume 0.4"}));
}

TEST_F(TtsSettingsServiceTest, ASavedVoiceWithoutItsLocaleCountsAsNone) {
  // Without a stored locale there is nothing to compare with the wanted language, so the choice
  // runs as if no voice were saved and lands on B.
  settings().put("tts_voice_name", "C");
  svc.apply(engine.get());
  EXPECT_EQ(settingCalls(), (QStringList{"setLanguage hi-IN", "setVoice B hi-IN", "setSpeechRate 0.85",
                                         "setPitch 1", "setVolume 1"}));
}

TEST_F(TtsSettingsServiceTest, EngineFailuresEndTheirStepSilently) {
  struct Case {
    QSet<QString> failing;
    QStringList calls;
  };
  // The fake logs a call before it fails, so the failing step itself is still the last entry in
  // the rate and pitch cases. A failed "voices" does not show, as settingCalls() keeps only the
  // setters.
  const Case cases[] = {
      // A refused language still gets the voice and the values.
      {{"setLanguage"}, {"setLanguage hi-IN", "setVoice B hi-IN", "setSpeechRate 0.85", "setPitch 1", "setVolume 1"}},
      // A failing voice list leaves the voice to the language.
      {{"voices"}, {"setLanguage hi-IN", "setSpeechRate 0.85", "setPitch 1", "setVolume 1"}},
      // The first failure among rate, pitch and volume ends them.
      {{"setSpeechRate"}, {"setLanguage hi-IN", "setVoice B hi-IN", "setSpeechRate 0.85"}},
      {{"setPitch"}, {"setLanguage hi-IN", "setVoice B hi-IN", "setSpeechRate 0.85", "setPitch 1"}},
  };
  for (const Case& c : cases) {
    tts.calls.clear();
    tts.failing = c.failing;
    svc.apply(engine.get());
    EXPECT_EQ(settingCalls(), c.calls) << c.failing.values().join(',').toStdString();
  }
  svc.apply(nullptr);  // no engine at all: nothing to do
}

TEST_F(TtsSettingsServiceTest, SystemVoicesAreCleanedAndSortedHindiFirst) {
  tts.voiceList = QVariantList{
      QVariantMap{{"name", "Zed"}, {"locale", "fr-FR"}},
      QVariantMap{{"name", "Uk"}, {"language", "en-GB"}},
      QVariantMap{{"locale", "hi-IN"}},  // no name: dropped
      QString("not a voice"),
      QVariantMap{{"name", "Hindi"}, {"locale", "hi_IN"}},
      QVariantMap{{"name", "Tamil"}, {"locale", "ta-IN"}},
      QVariantMap{{"name", "Bare"}},
  };
  // The locale may come under "locale" or "language" and is kept as written, so hi_IN with an
  // underscore still ranks as Hindi. Tamil, with its IN region, goes ahead of English, and the
  // voice without a locale goes last.
  const QList<TtsVoice> expected{{"Hindi", "hi_IN"}, {"Tamil", "ta-IN"}, {"Uk", "en-GB"}, {"Zed", "fr-FR"}, {"Bare", ""}};
  EXPECT_EQ(svc.systemVoices(engine.get()), expected);

  // An answer that is no list (a map, a text, nothing) counts as no voices.
  for (const QVariant& answer : {QVariant(QVariantMap{{"name", "A"}}), QVariant(QString("A")), QVariant()}) {
    tts.voiceList = answer;
    EXPECT_TRUE(svc.systemVoices(engine.get()).isEmpty());
  }
  // A valid voice is in place, so the empty result can come only from the failing call.
  tts.setVoices({{"A", "hi"}});
  tts.failing = {"voices"};
  EXPECT_TRUE(svc.systemVoices(engine.get()).isEmpty());
}

TEST_F(TtsSettingsServiceTest, AStyleFindsAVoiceOfItsGender) {
  const QList<VoiceStyle>& styles = TtsSettingsService::styles();
  // Stops the test before the fixed indexes below, up to 4, could run past the list.
  ASSERT_EQ(styles.size(), 5);
  const VoiceStyle& female = styles[0];
  const VoiceStyle& male = styles[1];
  const VoiceStyle& slow = styles[2];
  EXPECT_EQ(slow.rate, 0.62);
  const QList<TtsVoice> voices{{"Microsoft Zira", "en-US"}, {"Microsoft David", "en-US"}};
  EXPECT_EQ(svc.voiceForStyle(female, voices), voices[0]);
  EXPECT_EQ(svc.voiceForStyle(male, voices), voices[1]);
  // A style that asks for no gender returns no voice even when some are installed, which leaves
  // the choice to the caller.
  EXPECT_EQ(svc.voiceForStyle(slow, voices), std::nullopt);
  EXPECT_EQ(svc.voiceForStyle(female, {}), std::nullopt);

  // "female" holds "male": such a voice never answers a male style, before or after the male one.
  const TtsVoice femaleVoice{"Female Voice", "hi-IN"};
  const TtsVoice maleVoice{"Male Voice", "hi-IN"};
  EXPECT_EQ(svc.voiceForStyle(male, {femaleVoice, maleVoice}), maleVoice);
  EXPECT_EQ(svc.voiceForStyle(male, {maleVoice, femaleVoice}), maleVoice);
  EXPECT_EQ(svc.voiceForStyle(male, {femaleVoice}), std::nullopt);
  EXPECT_EQ(svc.voiceForStyle(styles[4], {{"Hemant", "hi-IN"}}), (TtsVoice{"Hemant", "hi-IN"}));
}

}  // namespace
