#pragma once

#include <QList>
#include <QString>

#include <optional>

// The saved teaching voice: which installed voice, at which speed, pitch and volume.
struct TtsSettings {
  std::optional<QString> voiceName;
  std::optional<QString> voiceLocale;  // as the engine reports it, e.g. "hi-IN"
  double rate = 0.85;
  double pitch = 1.0;
  double volume = 1.0;  // 0 to 1

  // Absent arguments keep the current value, so a copy never clears the voice.
  struct Changes {
    std::optional<QString> voiceName = std::nullopt;
    std::optional<QString> voiceLocale = std::nullopt;
    std::optional<double> rate = std::nullopt;
    std::optional<double> pitch = std::nullopt;
    std::optional<double> volume = std::nullopt;
  };
  TtsSettings copyWith(const Changes& changes) const;

  bool operator==(const TtsSettings&) const = default;
};

// One installed voice; the empty voice (empty name and locale) stands for none found.
struct TtsVoice {
  QString name;
  QString locale;
  bool isEmpty() const { return name.isEmpty() && locale.isEmpty(); }
  bool operator==(const TtsVoice&) const = default;
};

enum class VoiceGender { none, female, male };

// A named preset of pitch and rate, and the gender of voice that suits it.
struct VoiceStyle {
  QString label;  // in the display language of the moment the list was built
  double pitch = 1.0;
  double rate = 0.85;
  VoiceGender gender = VoiceGender::none;
};
