/*
 * Runs one listening at a time, for the component that asked last. listen leaves a waiting
 * request, and _advance either begins it with the decoder at hand or has one made on a worker,
 * whose outcome returns through _built to _advance. Once begun, samples feed the decoder until a
 * timer, stop, another listen or an input failure leads to _finish, which reports through the
 * handlers given to initialize. The old decoder moves to the worker with the job, so m_decoder is
 * null while m_building is true.
 */
#include "plugins/speech_to_text/speech_to_text_plugin.h"

#include "plugins/speech_to_text/phrase_decoder.h"
#include "plugins/speech_to_text/phrase_grammar.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace plugins {

namespace {

// Only the part before the first "_" or "-" counts: "en_IN" and "EN-gb" pass, "hi_IN" and an empty
// id do not.
bool isEnglish(const QString& localeId) {
  return localeId.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0).compare(QLatin1String("en"),
                                                                                   Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SpeechToTextPlugin::installedModelDir() {
  return QDir(QStringLiteral(LUMORA_POCKETSPHINX_MODELDIR)).filePath(QStringLiteral("en-us"));
}

SpeechToTextPlugin::SpeechToTextPlugin(Options options) : m_options(std::move(options)) {
  // _input calls the factory unchecked, and the default constructor passes none.
  if (!m_options.inputs) m_options.inputs = &createSystemAudioInput;
}

SpeechToTextPlugin::SpeechToTextPlugin() : SpeechToTextPlugin(Options{.modelDir = installedModelDir(), .inputs = {}}) {}

SpeechToTextPlugin::~SpeechToTextPlugin() {
  // With the flag cleared first, a failure signalled while the input stops finds _finish returning
  // at once, and no handler is called during destruction.
  m_listening = false;
  m_waiting.reset();
  if (m_input) m_input->stop();
}

AudioInput& SpeechToTextPlugin::_input() {
  if (!m_input) {
    m_input = m_options.inputs(this);
    m_input->setParent(this);
    connect(m_input, &AudioInput::samples, this, &SpeechToTextPlugin::_onSamples);
    // A failure ends the listening either way; cancelOnError decides whether the words heard
    // before it are still delivered.
    connect(m_input, &AudioInput::failed, this,
            [this](const QString& error) { _finish(!m_listen.cancelOnError, error); });
  }
  return *m_input;
}

// Listeners that are gone are cleared out on each call. The pointer returned is good only until
// m_registrations next changes.
const SpeechToTextPlugin::Registration* SpeechToTextPlugin::_registration(QObject* listener) {
  std::erase_if(m_registrations, [](const Registration& r) { return r.listener.isNull(); });
  if (!listener) return nullptr;
  for (const Registration& r : m_registrations)
    if (r.listener == listener) return &r;
  return nullptr;
}

// A second call by the same listener replaces its handlers. Without a listener it only answers
// whether recognition is available, and without a model no audio input is made.
bool SpeechToTextPlugin::initialize(QObject* listener, StatusHandler onStatus, ErrorHandler onError) {
  if (listener) {
    std::erase_if(m_registrations, [listener](const Registration& r) { return r.listener == listener; });
    m_registrations.push_back({listener, std::move(onStatus), std::move(onError)});
  }
  return PhraseDecoder::modelPresent(m_options.modelDir) && !_input().unavailable();
}

// The zero timer lets the caller's own call return before its handlers run. A listener destroyed
// in between leaves the pointer null, and then no handler is found.
void SpeechToTextPlugin::_failLater(QObject* listener, const QString& error) {
  QTimer::singleShot(0, this, [this, who = QPointer<QObject>(listener), error] { _reportEnd(who, error, {}, {}); });
}

void SpeechToTextPlugin::listen(QObject* listener, engine::SpeechListenOptions options, ResultHandler onResult) {
  // Another component's listening ends without its result.
  if (m_listening) _finish(false);
  _dropWaiting();
  if (!isEnglish(options.localeId)) return _failLater(listener, QStringLiteral("language not available"));
  // One phrase with a word is enough; a list such as "?!" alone would leave the grammar empty.
  const bool anyWords = std::ranges::any_of(options.phrases, [](const QString& p) { return !phraseWords(p).isEmpty(); });
  if (!anyWords) return _failLater(listener, QStringLiteral("phrase list missing"));
  if (!PhraseDecoder::modelPresent(m_options.modelDir)) return _failLater(listener, QStringLiteral("model not available"));
  if (auto missing = _input().unavailable()) return _failLater(listener, *missing);
  m_waiting = Request{.listener = listener, .options = std::move(options), .onResult = std::move(onResult)};
  _advance();
}

void SpeechToTextPlugin::_advance() {
  // While a decoder is made nothing else of pocketsphinx runs here: making one resets the library's
  // shared log, which a decoder in use writes to.
  if (!m_waiting || m_building) return;
  // The lists must match in order too: the same phrases rearranged have a new decoder made.
  if (m_decoder && m_decoderPhrases == m_waiting->options.phrases) {
    Request request = std::move(*m_waiting);
    m_waiting.reset();
    return _begin(std::move(request));
  }
  _build(m_waiting->options.phrases);
}

// `phrases` may refer into m_waiting, which can be dropped or replaced while the worker runs, so
// both lambdas hold copies.
void SpeechToTextPlugin::_build(const QStringList& phrases) {
  m_building = true;
  m_decoderPhrases.clear();
  // The decoder no longer wanted is freed on the worker too, before the new one is made.
  auto job = [modelDir = m_options.modelDir, phrases, previous = std::exchange(m_decoder, nullptr)]() mutable {
    previous.reset();
    auto made = PhraseDecoder::create(modelDir, phrases);
    if (auto* error = std::get_if<QString>(&made)) return Built{.decoder = nullptr, .error = *error};
    return Built{.decoder = std::move(std::get<std::unique_ptr<PhraseDecoder>>(made)), .error = {}};
  };
  // The watcher is the plugin's child: a plugin gone before the decoder is made hears nothing of it.
  auto* watcher = new QFutureWatcher<Built>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, phrases] {
    watcher->deleteLater();
    _built(phrases, watcher->result());
  });
  // Set after the connection, so that the end of a quick job cannot be missed.
  watcher->setFuture(QtConcurrent::run(std::move(job)));
}

// The request may have changed during the build. If A was being made and B now waits, A's decoder
// is stored, or its error ignored, and _advance then has B's made. An error is reported only to a
// request for the same phrases, which is taken out so that it is not built again.
void SpeechToTextPlugin::_built(const QStringList& phrases, Built built) {
  m_building = false;
  if (built.decoder) {
    m_decoder = std::move(built.decoder);
    m_decoderPhrases = phrases;
  } else if (m_waiting && m_waiting->options.phrases == phrases) {
    const QPointer<QObject> listener = m_waiting->listener;
    m_waiting.reset();
    return _failLater(listener, built.error);
  }
  _advance();
}

void SpeechToTextPlugin::_begin(Request request) {
  // A component gone while its decoder was made is not listened for.
  if (!request.listener) return;
  AudioInput& input = _input();
  // Asked again, since the input may have gone while the decoder was made.
  if (auto missing = input.unavailable()) return _failLater(request.listener, *missing);
  // Started before any state is set, so a refusal leaves nothing to undo.
  if (auto error = input.start()) return _failLater(request.listener, *error);

  m_listening = true;
  m_listener = request.listener;
  m_onResult = std::move(request.onResult);
  m_listen = std::move(request.options);
  m_lastPartial.clear();
  m_decoder->startUtterance();
  m_listenTimer = kit::Clock::instance().singleShot(m_listen.listenFor, [this] { _finish(true); });
  _armPause();
  if (const Registration* r = _registration(m_listener); r && r->onStatus)
    r->onStatus(QString::fromLatin1(kListening));
}

// The request is taken out before the handlers run, so a handler that listens again does not have
// its new request cleared.
void SpeechToTextPlugin::_dropWaiting() {
  if (!m_waiting) return;
  const QPointer<QObject> listener = m_waiting->listener;
  m_waiting.reset();
  _reportEnd(listener, std::nullopt, {}, {});
}

void SpeechToTextPlugin::_armPause() {
  m_pauseTimer = kit::Clock::instance().singleShot(m_listen.pauseFor, [this] { _finish(true); });
}

// Speech renews the pause limit before the result handler runs: a handler that stops the listening
// must not have a timer armed after it.
void SpeechToTextPlugin::_onSamples(const QByteArray& pcm) {
  if (!m_listening || !m_decoder) return;
  m_decoder->process(pcm);
  if (m_decoder->inSpeech()) _armPause();
  if (!m_listen.partialResults) return;
  const QString heard = m_decoder->hypothesis();
  // The decoder may give the same phrase for block after block; only a change is passed on.
  if (heard.isEmpty() || heard == m_lastPartial) return;
  m_lastPartial = heard;
  if (m_onResult) m_onResult({.words = heard, .final = false});
}

// An open listening ends with its result; a waiting one has heard nothing and gets only its
// closing statuses.
void SpeechToTextPlugin::stop() {
  if (m_listening) return _finish(true);
  _dropWaiting();
}

void SpeechToTextPlugin::_finish(bool deliverResult, std::optional<QString> error) {
  // Several things can end a listening, such as a timer after a stop; only the first gets past
  // this.
  if (!m_listening) return;
  m_listening = false;
  m_listenTimer.cancel();
  m_pauseTimer.cancel();
  if (m_input) m_input->stop();
  const QString heard = m_decoder ? m_decoder->endUtterance() : QString();
  // Handlers may start listening again: everything of this listening is taken first.
  const ResultHandler onResult = std::exchange(m_onResult, {});
  const QPointer<QObject> listener = std::exchange(m_listener, nullptr);
  _reportEnd(listener, error, deliverResult ? onResult : ResultHandler{}, heard);
}

void SpeechToTextPlugin::_reportEnd(QObject* listener, const std::optional<QString>& error,
                                    const ResultHandler& onResult, const QString& heard) {
  const Registration* r = _registration(listener);
  // A copy, as a handler may call initialize and change the list that `r` points into.
  const Registration handlers = r ? *r : Registration{};
  if (error && handlers.onError) handlers.onError(*error);
  if (!heard.isEmpty() && onResult) onResult({.words = heard, .final = true});
  if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kNotListening));
  if (handlers.onStatus) handlers.onStatus(QString::fromLatin1(kDone));
}

}  // namespace plugins

void RegisterSpeechToTextPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::SpeechToTextPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_speech_to_text_plugin.cpp"
