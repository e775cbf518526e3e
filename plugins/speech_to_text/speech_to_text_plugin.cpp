#include "plugins/speech_to_text/speech_to_text_plugin.h"

#include "plugins/speech_to_text/phrase_decoder.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace plugins {

namespace {

bool isEnglish(const QString& localeId) {
  return localeId.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0).compare(QLatin1String("en"),
                                                                                   Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SpeechToTextPlugin::installedModelDir() {
  return QDir(QStringLiteral(LUMORA_POCKETSPHINX_MODELDIR)).filePath(QStringLiteral("en-us"));
}

SpeechToTextPlugin::SpeechToTextPlugin(Options options) : m_options(std::move(options)) {
  if (!m_options.inputs) m_options.inputs = &createSystemAudioInput;
}

SpeechToTextPlugin::SpeechToTextPlugin() : SpeechToTextPlugin(Options{.modelDir = installedModelDir(), .inputs = {}}) {}

SpeechToTextPlugin::~SpeechToTextPlugin() {
  m_listening = false;
  if (m_input) m_input->stop();
}

AudioInput& SpeechToTextPlugin::_input() {
  if (!m_input) {
    m_input = m_options.inputs(this);
    m_input->setParent(this);
    connect(m_input, &AudioInput::samples, this, &SpeechToTextPlugin::_onSamples);
    connect(m_input, &AudioInput::failed, this,
            [this](const QString& error) { _finish(!m_listen.cancelOnError, error); });
  }
  return *m_input;
}

const SpeechToTextPlugin::Registration* SpeechToTextPlugin::_registration(QObject* listener) {
  std::erase_if(m_registrations, [](const Registration& r) { return r.listener.isNull(); });
  if (!listener) return nullptr;
  for (const Registration& r : m_registrations)
    if (r.listener == listener) return &r;
  return nullptr;
}

bool SpeechToTextPlugin::initialize(QObject* listener, StatusHandler onStatus, ErrorHandler onError) {
  if (listener) {
    std::erase_if(m_registrations, [listener](const Registration& r) { return r.listener == listener; });
    m_registrations.push_back({listener, std::move(onStatus), std::move(onError)});
  }
  return PhraseDecoder::modelPresent(m_options.modelDir) && !_input().unavailable();
}

void SpeechToTextPlugin::_failLater(QObject* listener, const QString& error) {
  QTimer::singleShot(0, this, [this, who = QPointer<QObject>(listener), error] {
    const Registration* r = _registration(who);
    if (!r) return;
    const Registration handlers = *r;  // a handler may register again meanwhile
    if (handlers.onError) handlers.onError(error);
    if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kNotListening));
    if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kDone));
  });
}

std::optional<QString> SpeechToTextPlugin::_prepareDecoder(const QStringList& phrases) {
  if (m_decoder && m_decoderPhrases == phrases) return std::nullopt;
  m_decoder.reset();
  auto made = PhraseDecoder::create(m_options.modelDir, phrases);
  if (auto* error = std::get_if<QString>(&made)) return *error;
  m_decoder = std::move(std::get<std::unique_ptr<PhraseDecoder>>(made));
  m_decoderPhrases = phrases;
  return std::nullopt;
}

void SpeechToTextPlugin::listen(QObject* listener, engine::SpeechListenOptions options, ResultHandler onResult) {
  // Another component's listening ends without its result.
  if (m_listening) _finish(false);
  if (!isEnglish(options.localeId)) return _failLater(listener, QStringLiteral("language not available"));
  if (options.phrases.isEmpty()) return _failLater(listener, QStringLiteral("phrase list missing"));
  if (auto error = _prepareDecoder(options.phrases)) return _failLater(listener, *error);
  AudioInput& input = _input();
  if (auto missing = input.unavailable()) return _failLater(listener, *missing);
  if (auto error = input.start()) return _failLater(listener, *error);

  m_listening = true;
  m_listener = listener;
  m_onResult = std::move(onResult);
  m_listen = std::move(options);
  m_lastPartial.clear();
  m_decoder->startUtterance();
  m_listenTimer = kit::Clock::instance().singleShot(m_listen.listenFor, [this] { _finish(true); });
  _armPause();
  if (const Registration* r = _registration(m_listener); r && r->onStatus)
    r->onStatus(QString::fromLatin1(kListening));
}

void SpeechToTextPlugin::_armPause() {
  m_pauseTimer = kit::Clock::instance().singleShot(m_listen.pauseFor, [this] { _finish(true); });
}

void SpeechToTextPlugin::_onSamples(const QByteArray& pcm) {
  if (!m_listening || !m_decoder) return;
  m_decoder->process(pcm);
  if (m_decoder->inSpeech()) _armPause();
  if (!m_listen.partialResults) return;
  const QString heard = m_decoder->hypothesis();
  if (heard.isEmpty() || heard == m_lastPartial) return;
  m_lastPartial = heard;
  if (m_onResult) m_onResult({.words = heard, .final = false});
}

void SpeechToTextPlugin::stop() {
  if (m_listening) _finish(true);
}

void SpeechToTextPlugin::_finish(bool deliverResult, std::optional<QString> error) {
  if (!m_listening) return;
  m_listening = false;
  m_listenTimer.cancel();
  m_pauseTimer.cancel();
  if (m_input) m_input->stop();
  const QString heard = m_decoder ? m_decoder->endUtterance() : QString();
  // Handlers may start listening again: everything of this listening is taken first.
  const ResultHandler onResult = std::exchange(m_onResult, {});
  const Registration* r = _registration(std::exchange(m_listener, nullptr));
  const Registration handlers = r ? *r : Registration{};
  if (error && handlers.onError) handlers.onError(*error);
  if (deliverResult && !heard.isEmpty() && onResult) onResult({.words = heard, .final = true});
  if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kNotListening));
  if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kDone));
}

}  // namespace plugins

void RegisterSpeechToTextPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::SpeechToTextPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_speech_to_text_plugin.cpp"
