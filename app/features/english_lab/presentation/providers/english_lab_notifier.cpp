/*
 * Runs a conversation with the coach and drives speech in and out, all through one state object. A
 * final recognition result takes the same path as text handed in directly: both end in the send
 * coroutine, which appends the student's message, awaits the reply and appends that too. The
 * constructor only fills in the daily word and queues the speech set-up, so until that has run
 * there is neither voice nor recogniser. The speech callbacks and the coroutine carry a liveness
 * token and check it before they touch the notifier's state.
 */
#include "features/english_lab/presentation/providers/english_lab_notifier.h"

#include "core/logging/app_logger.h"
#include "core/platform/app_plugins.h"
#include "core/tts/sound_device_notice.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/plugins/text_to_speech.h"
#include "features/english_lab/data/english_lab_service.h"

#include <QTimer>

#include <exception>
#include <optional>
#include <utility>

namespace {

const QString kLabNotifierTag = QStringLiteral("EnglishLabNotifier");

}  // namespace

const kit::Provider<EnglishLabNotifier> englishLabProvider{
    QStringLiteral("englishLabProvider"),
    [](kit::Ref& ref) { return std::make_shared<EnglishLabNotifier>(ref.container()); }};

EnglishLabNotifier::EnglishLabNotifier(kit::ProviderContainer& container)
    : m_container(container), m_service(container.read(englishLabServiceProvider)) {
  update([this](EnglishLabState& s) { s.daily = m_service.wordOfDay(); });
  // The page that asked for the lab is drawn before the speech modules open.
  QTimer::singleShot(0, this, [this] { _setUpSpeech(); });
}

EnglishLabNotifier::~EnglishLabNotifier() {
  // The lifetime ends first, so a callback set off by the stops below already finds the notifier
  // gone and leaves its state alone.
  m_life.end();
  if (m_tts) m_tts->stop();
  // The recogniser is shared, so it is stopped only when this notifier's own state says that it is
  // listening.
  if (m_stt && state().isListening && m_stt->isListening()) m_stt->stop();
}

// Either plugin may be absent; its pointer then stays null, which the methods using it test for.
void EnglishLabNotifier::_setUpSpeech() {
  const AppPlugins& plugins = m_container.read(appPluginsProvider);
  if (auto* kind = plugins.find<engine::TextToSpeech>()) m_tts = kind->createEngine(this);
  m_stt = plugins.find<engine::SpeechToText>();
  const kit::Alive alive = m_life.alive();
  if (m_stt) {
    // Listening also ends when the recogniser stops without a final result or fails: a stuck
    // microphone would otherwise ignore every later tap.
    m_sttAvailable = m_stt->initialize(
        this,
        [this, alive](const QString& status) {
          if (!alive) return;
          if (status == QLatin1String(engine::SpeechToText::kNotListening) ||
              status == QLatin1String(engine::SpeechToText::kDone))
            _endListening();
        },
        [this, alive](const QString& error) {
          if (!alive) return;
          AppLogger::info(QStringLiteral("Listening ended: ") + error, kLabNotifierTag);
          SoundDeviceNotice::report(SoundDeviceNotice::Kind::input, error);
          _endListening();
        });
  }
  if (m_tts) {
    (void)m_tts->setLanguage(QStringLiteral("en-IN"));
    (void)m_tts->setSpeechRate(kSpeechRate);
    // "Speaking" lasts until the utterance has been said.
    m_tts->awaitSpeakCompletion(true);
  }
}

// A final result, a status, an error and a stop can all report the same ending; the test lets only
// the first of them change the state.
void EnglishLabNotifier::_endListening() {
  if (state().isListening) update([](EnglishLabState& s) { s.isListening = false; });
}

// The text is taken by value because the coroutine goes on after the caller's own string may be
// gone.
QCoro::Task<> EnglishLabNotifier::sendText(QString text) {
  const QString said = text.trimmed();
  if (said.isEmpty()) co_return;
  const kit::Alive alive = m_life.alive();
  // Counted rather than flagged: with two messages under way the first reply brings the count from
  // 2 to 1 and loading stays set, and the second brings it to 0 and clears it.
  ++m_pendingReplies;
  update([&](EnglishLabState& s) {
    s.messages.append(EnglishLabMessage{.text = said, .isStudent = true});
    s.isLoading = true;
  });
  // Copied before the first wait, so the reply and the offline fallback both belong to the mode
  // and scenario in which the message was sent.
  const EnglishLabMode mode = state().mode;
  const RolePlayScenario scenario = state().scenario;
  EnglishLabService& service = m_service;
  QString reply;
  std::optional<QString> feedback;
  try {
    reply = co_await service.respond(mode, scenario, said);
    // Feedback belongs to practice: a mode changed meanwhile takes the reply alone.
    if (alive && state().mode == EnglishLabMode::practice)
      feedback = co_await service.checkPronunciation(said);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("Reply not fetched: ") + QString::fromUtf8(e.what()), kLabNotifierTag);
    // A reply that came in before the pronunciation check failed is kept; only an empty one is
    // replaced.
    if (reply.isEmpty()) reply = EnglishLabService::_offlineFallback(mode, scenario, said);
  }
  // The notifier may have been destroyed during a wait, so not even the counter may be touched
  // before this check.
  if (!alive) co_return;
  --m_pendingReplies;
  update([&](EnglishLabState& s) {
    s.messages.append(EnglishLabMessage{.text = reply, .isStudent = false, .feedback = feedback});
    s.isLoading = m_pendingReplies > 0;
  });
}

void EnglishLabNotifier::startSendText(QString text) {
  m_tasks.spawn(sendText(std::move(text)), kLabNotifierTag);
}

void EnglishLabNotifier::startListening() {
  if (state().isListening) return;
  if (!m_stt || !m_sttAvailable) {
    // A tap on the microphone that cannot listen is told why.
    SoundDeviceNotice::report(SoundDeviceNotice::Kind::input, QStringLiteral("No audio input device"));
    return;
  }
  // Set before the recogniser starts, so that an ending reported from within the call can still
  // clear it.
  update([](EnglishLabState& s) { s.isListening = true; });
  const kit::Alive alive = m_life.alive();
  engine::SpeechListenOptions options;
  options.localeId =
      state().mode == EnglishLabMode::hindiToEnglish ? QStringLiteral("hi_IN") : QStringLiteral("en_IN");
  options.phrases = EnglishLabService::listeningPhrases();
  m_stt->listen(this, std::move(options), [this, alive](const engine::SpeechRecognitionResult& result) {
    // Partial results are dropped; only the final words become a message.
    if (!alive || !result.final) return;
    _endListening();
    startSendText(result.words);
  });
}

void EnglishLabNotifier::stopListening() {
  if (m_stt && m_stt->isListening()) m_stt->stop();
  _endListening();
}

void EnglishLabNotifier::speak(const QString& text) {
  if (!m_tts || text.trimmed().isEmpty()) return;
  // Works like the reply count: of two queued utterances, the first to finish leaves 1 and the
  // speaking state stays on.
  ++m_pendingUtterances;
  update([](EnglishLabState& s) { s.isSpeaking = true; });
  const kit::Alive alive = m_life.alive();
  // Cleared when the engine is done with the last utterance, also when one fails or is stopped.
  m_tts->speak(text, [this, alive](std::optional<QString> error) {
    // Reported ahead of the liveness check, as it needs nothing from the notifier.
    if (error) SoundDeviceNotice::report(SoundDeviceNotice::Kind::output, *error);
    if (!alive) return;
    if (--m_pendingUtterances > 0) return;
    update([](EnglishLabState& s) { s.isSpeaking = false; });
  });
}

void EnglishLabNotifier::setMode(EnglishLabMode mode) {
  // Both fields change in one update, so no state pairs the new mode with the old mode's messages.
  update([mode](EnglishLabState& s) {
    s.mode = mode;
    s.messages = {};
  });
}

void EnglishLabNotifier::setScenario(RolePlayScenario scenario) {
  update([scenario](EnglishLabState& s) { s.scenario = scenario; });
}
