#pragma once

#include "core/tts/tts_settings.h"
#include "kit/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace engine {
class TextToSpeechEngine;
}

// The saved teaching voice in the "settings" box, applied on request to the engine of whoever speaks
// as the teacher. Holds no state: every call reads the box, so a value saved by the voice picker
// counts at the next apply of any engine. Engine failures never escape; a null engine does nothing.
class TtsSettingsService {
 public:
  static constexpr const char* kVoiceNameKey = "tts_voice_name";
  static constexpr const char* kVoiceLocaleKey = "tts_voice_locale";
  static constexpr const char* kRateKey = "tts_rate";
  static constexpr const char* kPitchKey = "tts_pitch";
  static constexpr const char* kVolumeKey = "tts_volume";

  // The five values, defaults where nothing (or no number) is stored.
  TtsSettings load() const;
  // Writes the voice only where it is present (a stored voice stays otherwise), then the three reals.
  // Throws the box's StoreError.
  void save(const TtsSettings& settings) const;
  // Forgets the voice and writes the default rate, pitch and volume. Throws the box's StoreError.
  void resetToDefaultVoice() const;

  // The engine's installed voices, Hindi first, then Indian locales, then English, then the rest;
  // empty on any failure.
  QList<TtsVoice> systemVoices(engine::TextToSpeechEngine* engine) const;
  // The first voice whose name marks the style's gender; none for a style without one.
  std::optional<TtsVoice> voiceForStyle(const VoiceStyle& style, const QList<TtsVoice>& voices) const;
  // Sets the language (`locale`, else the saved voice's, else "hi-IN"), the saved voice when it speaks
  // that language (else the first installed one that does), then rate, pitch and volume.
  void apply(engine::TextToSpeechEngine* engine, const std::optional<QString>& locale = std::nullopt) const;

  // The presets, in their fixed order.
  static const QList<VoiceStyle>& styles();
};

extern const kit::Provider<TtsSettingsService> ttsSettingsServiceProvider;
