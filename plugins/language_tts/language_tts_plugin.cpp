#include "plugins/language_tts/language_tts_plugin.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace plugins {

namespace {

QString text(const QVariant& value) {
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

EspeakTtsEngine::EspeakTtsEngine(SpeechOutput* output, QObject* parent)
    : engine::TextToSpeechEngine(parent), m_output(output) {
  m_output->setParent(this);
  connect(m_output, &SpeechOutput::finished, this, [this] { _finishCurrent(std::nullopt, true); });
  connect(m_output, &SpeechOutput::failed, this, [this](const QString& error) { _finishCurrent(error, false); });
}

EspeakTtsEngine::~EspeakTtsEngine() {
  if (m_cancelled) m_cancelled->store(true);
}

// Before the library has listed its voices (it starts on the synthesis thread with the first
// utterance), the language and the voice are taken as asked and looked up when the engine speaks,
// where an unknown one fails the utterance with the same message: setting them never waits for the
// start. (Starting it ahead, at a moment of its own, would read the environment while the UI thread
// may be changing it.)
std::optional<QString> EspeakTtsEngine::setLanguage(const QString& locale) {
  if (const auto installed = EspeakSynthesizer::instance().listedVoices()) {
    const QString code = languageCodeOf(locale);
    const bool spoken = std::ranges::any_of(
        *installed, [&](const EspeakVoice& voice) { return languageCodeOf(voice.locale) == code; });
    if (!spoken) return QStringLiteral("No installed voice speaks ") + locale;
  }
  m_language = locale;
  // The language's own default voice speaks until a voice is set again.
  m_voice = {};
  return std::nullopt;
}

std::optional<QString> EspeakTtsEngine::setVoice(const QVariantMap& voice) {
  const QString name = text(voice.value(QStringLiteral("name")));
  const QString locale = text(voice.value(QStringLiteral("locale")));
  const auto installed = EspeakSynthesizer::instance().listedVoices();
  if (!installed) {
    m_voice = {.identifier = {}, .name = name, .locale = locale};
    return std::nullopt;
  }
  const QByteArray identifier = identifierOfVoice(*installed, name, locale);
  if (identifier.isEmpty()) return QStringLiteral("No installed voice is named ") + name;
  m_voice = {.identifier = identifier, .name = {}, .locale = {}};
  return std::nullopt;
}

std::optional<QString> EspeakTtsEngine::setSpeechRate(double rate) {
  m_rate = rate;
  return std::nullopt;
}

std::optional<QString> EspeakTtsEngine::setPitch(double pitch) {
  m_pitch = pitch;
  return std::nullopt;
}

std::optional<QString> EspeakTtsEngine::setVolume(double volume) {
  m_volume = volume;
  return std::nullopt;
}

engine::TtsReply EspeakTtsEngine::voices() {
  QList<EspeakVoice> installed;
  if (auto error = EspeakSynthesizer::instance().voices(installed)) return {.value = {}, .error = error};
  QVariantList list;
  for (const EspeakVoice& v : installed) {
    list << QVariantMap{{QStringLiteral("name"), v.name}, {QStringLiteral("locale"), v.locale}};
  }
  return {.value = list, .error = std::nullopt};
}

EspeakVoiceChoice EspeakTtsEngine::_choice() const {
  return {.identifier = m_voice.identifier,
          .language = m_language.toLower().toUtf8(),
          .parameters = espeakParametersFor(m_rate, m_pitch, m_volume),
          .voiceName = m_voice.name,
          .voiceLocale = m_voice.locale};
}

void EspeakTtsEngine::speak(const QString& text, SpeakDone done) {
  if (auto missing = m_output->unavailable()) {
    // Reported from the event loop, as every other outcome is.
    QTimer::singleShot(0, this, [done = std::move(done), error = *missing] {
      if (done) done(error);
    });
    return;
  }
  m_queue.push_back({text, std::move(done)});
  if (!m_current) _next();
}

void EspeakTtsEngine::_next() {
  if (m_current || m_queue.empty()) return;
  m_current = std::move(m_queue.front());
  m_queue.pop_front();
  m_reported = false;
  const quint64 utterance = ++m_utterance;
  m_cancelled = std::make_shared<std::atomic_bool>(false);
  QPointer<EspeakTtsEngine> self(this);
  EspeakSynthesizer::instance().submit(m_current->text.toUtf8(), _choice(), m_cancelled,
                                       [self, utterance](EspeakAudio audio) {
                                         // On the synthesis thread: back to the engine's own.
                                         QMetaObject::invokeMethod(
                                             self.data(),
                                             [self, utterance, audio = std::move(audio)]() mutable {
                                               if (self) self->_synthesised(utterance, std::move(audio));
                                             },
                                             Qt::QueuedConnection);
                                       });
}

void EspeakTtsEngine::_synthesised(quint64 utterance, EspeakAudio audio) {
  if (!m_current || utterance != m_utterance) return;  // stopped meanwhile
  if (audio.error) {
    _finishCurrent(audio.error, false);
    return;
  }
  if (audio.pcm.isEmpty()) {
    _finishCurrent(std::nullopt, true);
    return;
  }
  if (auto error = m_output->play(audio.pcm, audio.sampleRate)) {
    _finishCurrent(error, false);
    return;
  }
  if (!m_awaitCompletion) {
    m_reported = true;
    if (m_current->done) m_current->done(std::nullopt);
  }
}

void EspeakTtsEngine::_finishCurrent(std::optional<QString> error, bool completed) {
  if (!m_current) return;
  Pending finished = std::move(*m_current);
  m_current.reset();
  if (!m_reported && finished.done) finished.done(error);
  if (completed && m_onCompletion) m_onCompletion();
  _next();
}

void EspeakTtsEngine::stop() {
  if (m_cancelled) m_cancelled->store(true);
  ++m_utterance;
  std::deque<Pending> dropped;
  dropped.swap(m_queue);
  if (m_current) {
    if (!m_reported) dropped.push_front(std::move(*m_current));
    m_current.reset();
  }
  // With nothing current, an output that reports as it stops changes nothing.
  m_output->stop();
  for (Pending& p : dropped) {
    if (p.done) p.done(std::nullopt);
  }
}

engine::TextToSpeechEngine* LanguageTtsPlugin::createEngine(QObject* parent) {
  return new EspeakTtsEngine(m_outputs(nullptr), parent);
}

}  // namespace plugins

void RegisterLanguageTtsPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::LanguageTtsPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_language_tts_plugin.cpp"
