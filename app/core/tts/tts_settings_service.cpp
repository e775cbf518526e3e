/*
 * Loads and saves the teaching voice in the settings box and hands it to a speech engine. apply()
 * ties the parts together: it loads the saved values, settles the language, sets a voice that
 * speaks it, then sets rate, pitch and volume. Reading falls back to defaults, while writing lets
 * store errors reach the caller. systemVoices() sorts by locale, and both voiceForStyle() and the
 * fallback in apply() take the first match, so the order of the list decides the result.
 */
#include "core/tts/tts_settings_service.h"

#include "core/l10n/app_locale.h"
#include "engine/plugins/text_to_speech.h"
#include "kit/box_store.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <array>

const kit::Provider<TtsSettingsService> ttsSettingsServiceProvider{
    "ttsSettingsServiceProvider", [](kit::Ref&) { return std::make_shared<TtsSettingsService>(); }};

namespace {

// These numbers repeat the member defaults of TtsSettings and must stay equal to them: load() uses
// these for a single missing value, but a plain TtsSettings when the box fails.
constexpr double kDefaultRate = 0.85;
constexpr double kDefaultPitch = 1.0;
constexpr double kDefaultVolume = 1.0;
const QString kDefaultLanguage = QStringLiteral("hi-IN");

// Looked for anywhere in the lower-cased voice name, so a new marker must be written in lower
// case.
constexpr std::array kFemaleMarkers = {"female", "zira", "heera", "kalpana", "swara"};
constexpr std::array kMaleMarkers = {"male", "david", "mark", "hemant", "madhur", "ravi"};

kit::Box& speechSettingsBox() {
  return kit::BoxStore::instance().box(QStringLiteral("settings"));
}

std::optional<QString> storedTtsText(const kit::Box& box, const char* key) {
  const QVariant v = box.get(QString::fromLatin1(key));
  // A value of another type counts as absent; it is not converted to text.
  if (v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

// A stored whole number counts as the real it names.
double storedReal(const kit::Box& box, const char* key, double fallback) {
  const QVariant v = box.get(QString::fromLatin1(key));
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toDouble();
    default: return fallback;
  }
}

// "hi-IN" -> "hi"; "hi_IN" has no "-" and stays whole.
QString languageCode(const QString& locale) {
  // Lower case makes "HI-IN" and "hi-IN" the same language.
  return locale.section(QLatin1Char('-'), 0, 0).toLower();
}

// A lower rank sorts first, and the order of the tests matters: "hi-IN" also contains "in" but
// must get 0, and "en-IN" gets 1 because "in" is tested before "en". "en-US" gets 2 and "fr-FR"
// gets 3.
int localeRank(const QString& locale) {
  const QString l = locale.toLower();
  if (l.startsWith(QLatin1String("hi"))) return 0;
  if (l.contains(QLatin1String("in"))) return 1;
  if (l.startsWith(QLatin1String("en"))) return 2;
  return 3;
}

template <size_t N>
bool containsMarker(const QString& lowerName, const std::array<const char*, N>& markers) {
  return std::any_of(markers.begin(), markers.end(),
                     [&](const char* m) { return lowerName.contains(QLatin1String(m)); });
}

QVariantMap voiceMap(const QString& name, const QString& locale) {
  return {{QStringLiteral("name"), name}, {QStringLiteral("locale"), locale}};
}

}  // namespace

TtsSettings TtsSettings::copyWith(const Changes& changes) const {
  TtsSettings copy = *this;
  if (changes.voiceName) copy.voiceName = changes.voiceName;
  if (changes.voiceLocale) copy.voiceLocale = changes.voiceLocale;
  if (changes.rate) copy.rate = *changes.rate;
  if (changes.pitch) copy.pitch = *changes.pitch;
  if (changes.volume) copy.volume = *changes.volume;
  return copy;
}

TtsSettings TtsSettingsService::load() const {
  TtsSettings settings;
  try {
    const kit::Box& box = speechSettingsBox();
    settings.voiceName = storedTtsText(box, kVoiceNameKey);
    settings.voiceLocale = storedTtsText(box, kVoiceLocaleKey);
    settings.rate = storedReal(box, kRateKey, kDefaultRate);
    settings.pitch = storedReal(box, kPitchKey, kDefaultPitch);
    settings.volume = storedReal(box, kVolumeKey, kDefaultVolume);
  } catch (const kit::StoreError&) {
    // Drops the values read before the error, so the caller gets the full defaults and not a mix
    // of stored and default values.
    return TtsSettings{};
  }
  return settings;
}

void TtsSettingsService::save(const TtsSettings& settings) const {
  QVariantMap entries{{QString::fromLatin1(kRateKey), settings.rate},
                      {QString::fromLatin1(kPitchKey), settings.pitch},
                      {QString::fromLatin1(kVolumeKey), settings.volume}};
  // An absent voice is left out of the map, so save() cannot clear a stored one;
  // resetToDefaultVoice() does that by removing the keys.
  if (settings.voiceName) entries.insert(QString::fromLatin1(kVoiceNameKey), *settings.voiceName);
  if (settings.voiceLocale) entries.insert(QString::fromLatin1(kVoiceLocaleKey), *settings.voiceLocale);
  speechSettingsBox().putAll(entries);
}

void TtsSettingsService::resetToDefaultVoice() const {
  kit::Box& box = speechSettingsBox();
  // The keys are removed and not set to empty text, because load() would return an empty text as a
  // voice name that is present.
  box.remove(QString::fromLatin1(kVoiceNameKey));
  box.remove(QString::fromLatin1(kVoiceLocaleKey));
  box.putAll({{QString::fromLatin1(kRateKey), kDefaultRate},
              {QString::fromLatin1(kPitchKey), kDefaultPitch},
              {QString::fromLatin1(kVolumeKey), kDefaultVolume}});
}

QList<TtsVoice> TtsSettingsService::systemVoices(engine::TextToSpeechEngine* engine) const {
  if (!engine) return {};
  const engine::TtsReply reply = engine->voices();
  // An engine error and a reply that is not a list both end as "no voices", so callers have one
  // empty case to handle.
  if (reply.error || reply.value.typeId() != QMetaType::QVariantList) return {};
  QList<TtsVoice> voices;
  for (const QVariant& element : reply.value.toList()) {
    if (element.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap map = element.toMap();
    const QString name = map.value(QStringLiteral("name")).toString();
    // A voice is chosen and set by its name, so an entry without one is skipped.
    if (name.isEmpty()) continue;
    // "language" is read only when the map has no "locale" key; a "locale" that is present but
    // empty is kept as it is.
    const QVariant locale =
        map.contains(QStringLiteral("locale")) ? map.value(QStringLiteral("locale")) : map.value(QStringLiteral("language"));
    voices.append({name, locale.toString()});
  }
  // The stable sort keeps the engine's own order among voices of equal rank, such as two "hi-IN"
  // voices, so "first match" gives the same voice for the same reply.
  std::stable_sort(voices.begin(), voices.end(),
                   [](const TtsVoice& a, const TtsVoice& b) { return localeRank(a.locale) < localeRank(b.locale); });
  return voices;
}

std::optional<TtsVoice> TtsSettingsService::voiceForStyle(const VoiceStyle& style,
                                                          const QList<TtsVoice>& voices) const {
  // A name without a marker fits neither gender, so the result can be none even when voices are
  // installed.
  if (voices.isEmpty() || style.gender == VoiceGender::none) return std::nullopt;
  for (const TtsVoice& voice : voices) {
    const QString name = voice.name.toLower();
    // "female" holds "male": a name with a female marker never counts for a male style.
    const bool matches = style.gender == VoiceGender::female
                             ? containsMarker(name, kFemaleMarkers)
                             : containsMarker(name, kMaleMarkers) && !containsMarker(name, kFemaleMarkers);
    if (matches) return voice;
  }
  return std::nullopt;
}

void TtsSettingsService::apply(engine::TextToSpeechEngine* engine, const std::optional<QString>& locale) const {
  if (!engine) return;
  const TtsSettings saved = load();
  // With `locale` "en-US" and a saved "hi-IN" voice the language is "en-US"; without `locale` it
  // is "hi-IN".
  const QString language = locale.value_or(saved.voiceLocale.value_or(kDefaultLanguage));
  engine->setLanguage(language);

  // Only the part before "-" is compared, so a saved "hi-IN" voice also serves a request for "hi".
  // A saved name without a saved locale is not used, since its language is unknown.
  if (saved.voiceName && saved.voiceLocale && languageCode(*saved.voiceLocale) == languageCode(language)) {
    engine->setVoice(voiceMap(*saved.voiceName, *saved.voiceLocale));
  } else {
    // Another language than the saved voice's: its first installed voice; the saved one stays saved.
    for (const TtsVoice& voice : systemVoices(engine)) {
      // When no installed voice speaks the language, the loop ends without a setVoice() call and
      // only the language has been set.
      if (languageCode(voice.locale) == languageCode(language)) {
        engine->setVoice(voiceMap(voice.name, voice.locale));
        break;
      }
    }
  }

  // A result that tests true ends the sequence: after one from setSpeechRate() neither pitch nor
  // volume is set.
  if (engine->setSpeechRate(saved.rate)) return;
  if (engine->setPitch(saved.pitch)) return;
  engine->setVolume(saved.volume);
}

const QList<VoiceStyle>& TtsSettingsService::styles() {
  // Built once, on the first call; later calls return a reference to the same list.
  static const QList<VoiceStyle> list{
      {::tr("Teacher (Female)", "शिक्षिका (महिला)"), 1.05, 0.85, VoiceGender::female},
      {::tr("Teacher (Male)", "शिक्षक (पुरुष)"), 0.85, 0.85, VoiceGender::male},
      {::tr("Slow & Clear", "धीमी व स्पष्ट"), 1.0, 0.62, VoiceGender::none},
      {::tr("Friendly (Child-like)", "बच्चों जैसी मधुर"), 1.35, 0.92, VoiceGender::female},
      {::tr("Storyteller (Deep)", "कहानीकार (गंभीर)"), 0.72, 0.78, VoiceGender::male},
  };
  return list;
}
