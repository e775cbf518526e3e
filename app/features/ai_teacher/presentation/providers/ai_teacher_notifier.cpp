/*
 * Holds the AI teacher's chat and ties together the answer chain, speech output and speech input.
 * A question, typed or dictated, goes through `sendMessage`: it is added to the chat, streamed
 * pieces grow one answer bubble, and the final response replaces that bubble's text and is spoken.
 * Changing the chapter or the mode restarts the chat and raises `m_epoch`; work that waited across
 * a restart compares its saved epoch and drops its result. Callbacks and resumed coroutines also
 * check an alive token before they touch the notifier.
 */
#include "features/ai_teacher/presentation/providers/ai_teacher_notifier.h"

#include "core/l10n/app_locale.h"
#include "core/platform/app_plugins.h"
#include "core/security/secure_settings_service.h"
#include "core/tts/sound_device_notice.h"
#include "core/tts/tts_settings_service.h"
#include "engine/plugins/speech_to_text.h"
#include "engine/plugins/text_to_speech.h"
#include "features/ai_teacher/data/ai_response_metrics.h"
#include "features/ai_teacher/data/hybrid_ai_teacher_service.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "kit/clock.h"

#include <chrono>
#include <memory>
#include <utility>

namespace {

const QString kAiTeacherTag = QStringLiteral("AITeacherNotifier");

std::optional<QString> chapterIdOf(const std::optional<ChapterContent>& chapter) {
  return chapter ? std::optional<QString>(chapter->id()) : std::nullopt;
}

QString answerPreparingHint() {
  return ::tr("Answer preparing...", "AI सोच रहा है...");
}

}  // namespace

const kit::Provider<AITeacherNotifier> aiTeacherProvider{
    QStringLiteral("aiTeacherProvider"),
    [](kit::Ref& ref) { return std::make_shared<AITeacherNotifier>(ref.container()); }};

AITeacherNotifier::AITeacherNotifier(kit::ProviderContainer& container)
    : m_container(container), _hybrid(container.read(hybridAiTeacherServiceProvider)) {
  SelectedChapterNotifier& selected = container.read(selectedChapterProvider);
  // Stored before subscribing, so that the first notification already has an id to compare with.
  m_chapterId = chapterIdOf(selected.state());
  // Only a change of the chapter's id starts the chat again, in either mode.
  kit::subscribe(this, &selected, [this, &selected] {
    const std::optional<QString> id = chapterIdOf(selected.state());
    if (id == m_chapterId) return;
    // Updated before the restart is spawned; a repeated notification for the same chapter then
    // starts nothing.
    m_chapterId = id;
    m_tasks.spawn(reinitForChapter(selected.state()), kAiTeacherTag);
  });
  m_tasks.spawn(_init(), kAiTeacherTag);
}

AITeacherNotifier::~AITeacherNotifier() {
  // Ends first, so that a callback set off by the stops below finds its token dead and leaves the
  // state alone.
  m_life.end();
  if (_tts) _tts->stop();
  // Stops the recogniser only if this notifier's own state says it is listening.
  if (_stt && state().isListening && _stt->isListening()) _stt->stop();
}

QString AITeacherNotifier::_welcomeMessage(const std::optional<ChapterContent>& chapter, AITeacherMode mode) {
  if (!chapter || mode == AITeacherMode::freeLearning) {
    return ::tr("Hello! 🙏 Free Learning Mode — GK, Science, Maths...\n⚡ Fast answers in 2-5 lines.",
                "नमस्ते! 🙏 Free Learning Mode — GK, Science, Maths...\n⚡ Fast answers in 2-5 lines.");
  }
  // Turns a name such as "Light_and_Shadow" into "Light and Shadow" for display.
  const QString name = QString(chapter->chapterName).replace(QLatin1Char('_'), QLatin1Char(' '));
  const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
  return ::tr(QStringLiteral("Hello! 🙏 Today: ") + quoted + QStringLiteral(" — ") + chapter->subject +
                  QStringLiteral("\n⚡ Ultra-Fast Mode: local content first, then AI.\nAnswers in 2-5 lines. "
                                 "Type \"explain more\" for a detailed answer."),
              QStringLiteral("नमस्ते! 🙏 आज: ") + quoted + QStringLiteral(" — ") + chapter->subject +
                  QStringLiteral("\n⚡ Ultra-Fast Mode: पहले local content, फिर AI।\n2-5 lines में जवाब। "
                                 "\"विस्तार से\" लिखें detailed answer के लिए।"));
}

// Matches anywhere in the text and ignores case, so "Give DETAILS" counts through "detail".
bool AITeacherNotifier::_isDetailRequest(const QString& text) {
  const QString lower = text.toLower();
  for (const char* mark : {"detail", "विस्तार", "explain more", "और बताओ"}) {
    if (lower.contains(QString::fromUtf8(mark))) return true;
  }
  return false;
}

// Ids strictly increase even if the clock stands still or steps back: two calls at 1000 give 1000
// and 1001. Bubbles are found by id, so a duplicate would send pieces to the wrong message.
QString AITeacherNotifier::_nextId() {
  const qint64 now = kit::Clock::instance().nowMicros();
  m_lastId = now > m_lastId ? now : m_lastId + 1;
  return QString::number(m_lastId);
}

void AITeacherNotifier::_appendMessage(AITeacherState& state, const QString& id, const QString& text,
                                       MessageRole role, bool streaming) const {
  state.messages.append(AIMessage{.id = id,
                                  .text = text,
                                  .role = role,
                                  .timestamp = kit::Clock::instance().now(),
                                  .isStreaming = streaming});
}

// Speech output gets an engine created for this notifier, while the recogniser is the plugin's own
// object. Either may be missing, so every use tests the pointer.
void AITeacherNotifier::_openSpeech() {
  const AppPlugins& plugins = m_container.read(appPluginsProvider);
  if (auto* kind = plugins.find<engine::TextToSpeech>()) _tts = kind->createEngine(this);
  _stt = plugins.find<engine::SpeechToText>();
}

QCoro::Task<> AITeacherNotifier::_init() {
  const kit::Alive alive = m_life.alive();
  // Remembered before the wait for the key; a different value afterwards means that
  // `reinitForChapter` has taken over.
  const quint64 epoch = m_epoch;
  SecureSettingsService& secure = m_container.read(secureSettingsServiceProvider);
  const QString key = co_await secure.getGeminiApiKey();
  if (!alive) co_return;
  const std::optional<ChapterContent> chapter = m_container.read(selectedChapterProvider).state();
  // A re-initialisation that began meanwhile has prepared the chain and greeted for its chapter.
  if (epoch == m_epoch) {
    _hybrid.initialize(key, chapter, secure.selectedGeminiModel());
    _hybrid.preloadChapter(chapter);
  }

  // Done whatever the epoch says, because a restart of the chat does not open speech.
  _openSpeech();
  if (_tts) {
    m_container.read(ttsSettingsServiceProvider).apply(_tts);
    _tts->setCompletionHandler([this, alive] {
      if (alive) update([](AITeacherState& s) { s.isSpeaking = false; });
    });
  }
  if (_stt) {
    _sttAvailable = _stt->initialize(
        this,
        [this, alive](const QString& status) {
          // This status may follow a final result that has already been sent. `_onSttDone` finds
          // the transcript cleared then and sends nothing more.
          if (alive && status == QLatin1String(engine::SpeechToText::kNotListening)) _onSttDone();
        },
        [this, alive](const QString&) {
          // An error ends listening and sends nothing, even when "notListening" follows.
          if (alive) update([](AITeacherState& s) {
              s.isListening = false;
              s.partialTranscript.clear();
            });
        });
  }
  const double average = _hybrid.metrics().averageMs();
  update([&](AITeacherState& s) {
    s.avgResponseMs = average;
    // Skipped after a restart, which would otherwise show two greetings.
    if (epoch == m_epoch) _appendMessage(s, _nextId(), _welcomeMessage(chapter, s.mode), MessageRole::ai, false);
  });
}

// Restarts the chain and the chat for a chapter, or for none. The old messages stay visible until
// the key has been read, and `isLoading` is left for the pending `sendMessage` to clear.
QCoro::Task<> AITeacherNotifier::reinitForChapter(std::optional<ChapterContent> chapter) {
  const kit::Alive alive = m_life.alive();
  // Each restart takes its own number. If chapters B and C are chosen in quick succession, B holds
  // 1 and C holds 2; when B resumes it sees 2 and stops, so only C's greeting appears.
  const quint64 epoch = ++m_epoch;
  SecureSettingsService& secure = m_container.read(secureSettingsServiceProvider);
  const QString key = co_await secure.getGeminiApiKey();
  if (!alive || epoch != m_epoch) co_return;
  _hybrid.initialize(key, chapter, secure.selectedGeminiModel());
  _hybrid.preloadChapter(chapter);
  update([&](AITeacherState& s) {
    s.messages = {};
    _appendMessage(s, _nextId(), _welcomeMessage(chapter, s.mode), MessageRole::ai, false);
  });
}

void AITeacherNotifier::switchMode(AITeacherMode mode) {
  // Set before the restart, since the greeting is chosen from the mode in the state.
  update([mode](AITeacherState& s) { s.mode = mode; });
  // Stays empty for free learning, which prepares the chain without a chapter even while one is
  // selected.
  std::optional<ChapterContent> chapter;
  if (mode == AITeacherMode::chapterLocked) chapter = m_container.read(selectedChapterProvider).state();
  m_tasks.spawn(reinitForChapter(std::move(chapter)), kAiTeacherTag);
}

void AITeacherNotifier::startSendMessage(QString text) {
  m_tasks.spawn(sendMessage(std::move(text)), kAiTeacherTag);
}

void AITeacherNotifier::startStopSpeaking() {
  m_tasks.spawn(stopSpeaking(), kAiTeacherTag);
}

void AITeacherNotifier::toggleListening() {
  m_tasks.spawn(state().isListening ? stopListening() : startListening(), kAiTeacherTag);
}

void AITeacherNotifier::toggleDetailedMode() {
  update([](AITeacherState& s) { s.wantDetailed = !s.wantDetailed; });
}

void AITeacherNotifier::clearError() {
  update([](AITeacherState& s) { s.error.reset(); });
}

QCoro::Task<> AITeacherNotifier::sendMessage(QString text) {
  // One question at a time: text that arrives while an answer is being prepared is dropped, not
  // queued.
  if (text.trimmed().isEmpty() || state().isLoading) co_return;
  const kit::Alive alive = m_life.alive();
  const QString questionId = _nextId();
  update([&](AITeacherState& s) {
    _appendMessage(s, questionId, text, MessageRole::user, false);
    s.isLoading = true;
    s.error.reset();
    s.loadingHint = answerPreparingHint();
  });

  const std::optional<ChapterContent> chapter = m_container.read(selectedChapterProvider).state();
  // Chapter, mode and detail are fixed before the wait, so changing them while the answer is
  // prepared affects later questions only.
  const bool chapterMode = state().mode == AITeacherMode::chapterLocked;
  const QString answerId = _nextId();
  const quint64 epoch = m_epoch;
  const bool detailed = state().wantDetailed || _isDetailRequest(text);
  // Shared between the piece handler and the code after the wait, which has to know whether a
  // bubble was opened.
  auto bubbleShown = std::make_shared<bool>(false);

  auto onPiece = [this, alive, answerId, epoch, bubbleShown](const QString& piece) {
    // A piece of an answer whose chat was started again has no bubble to go to.
    if (!alive || epoch != m_epoch) return;
    update([&](AITeacherState& s) {
      // The bubble opens with the first piece, not with the question, so answers from the chapter
      // or the cache never show an empty one.
      if (!*bubbleShown) {
        _appendMessage(s, answerId, QString(), MessageRole::ai, true);
        s.loadingHint = answerPreparingHint();
        *bubbleShown = true;
      }
      for (AIMessage& m : s.messages) {
        if (m.id == answerId) m = m.copyWith(m.text + piece, true);
      }
    });
  };
  const AiTeacherResponse response = co_await _hybrid.answer(text, chapter, chapterMode, detailed, onPiece);
  if (!alive) co_return;
  // The restart emptied the messages but not the loading flag. Without this reset the check at the
  // top of `sendMessage` would refuse every later question.
  if (epoch != m_epoch) {
    update([](AITeacherState& s) {
      s.isLoading = false;
      s.loadingHint.reset();
    });
    co_return;
  }
  const double average = _hybrid.metrics().averageMs();
  update([&](AITeacherState& s) {
    bool replaced = false;
    for (AIMessage& m : s.messages) {
      if (*bubbleShown && m.id == answerId) {
        // The final text can differ from the joined pieces: it may be trimmed, shortened to a few
        // sentences, or an offline text in place of a streamed error.
        m = m.copyWith(response.text, false);
        replaced = true;
      }
    }
    // Nothing was streamed, so the answer is added whole under the id reserved for it.
    if (!replaced) _appendMessage(s, answerId, response.text, MessageRole::ai, false);
    s.isLoading = false;
    s.loadingHint.reset();
    s.avgResponseMs = average;
    s.lastResponseMs = response.elapsedMs;
    s.lastSource = response.source;
  });
  // An utterance still being spoken is not interrupted; the new answer is then shown without
  // sound.
  if (!state().isSpeaking) _speak(response.text);
}

void AITeacherNotifier::_speak(const QString& text) {
  if (text.isEmpty() || !_tts) return;
  // Applied before each utterance, so that settings changed since the last one take effect.
  m_container.read(ttsSettingsServiceProvider).apply(_tts);
  QString spoken = text;
  // Formatting marks are removed from the spoken copy only: "**Water** is `wet`" is read as "Water
  // is wet", while the chat keeps the original.
  for (const QChar mark : {QLatin1Char('*'), QLatin1Char('_'), QLatin1Char('`'), QLatin1Char('#')}) {
    spoken.remove(mark);
  }
  // Set before `speak`, so that an error reported at once can still clear it; in the other order
  // the flag would stay on.
  update([](AITeacherState& s) { s.isSpeaking = true; });
  const kit::Alive alive = m_life.alive();
  _tts->speak(spoken, [this, alive](std::optional<QString> error) {
    // An utterance that could not be spoken (no sound device) leaves nothing to stop; the teacher
    // learns why the answer stays silent.
    if (!error) return;
    // Runs even when the notifier has gone, as it uses none of its members.
    SoundDeviceNotice::report(SoundDeviceNotice::Kind::output, *error);
    if (alive) update([](AITeacherState& s) { s.isSpeaking = false; });
  });
}

QCoro::Task<> AITeacherNotifier::stopSpeaking() {
  if (_tts) _tts->stop();
  update([](AITeacherState& s) { s.isSpeaking = false; });
  co_return;
}

QCoro::Task<> AITeacherNotifier::startListening() {
  if (!_sttAvailable || !_stt) {
    update([](AITeacherState& s) { s.error = QStringLiteral("Microphone not available on this device."); });
    co_return;
  }
  // Playback ends before the microphone opens; otherwise the recogniser could hear the teacher's
  // own voice.
  if (_tts) _tts->stop();
  update([](AITeacherState& s) {
    // Set before `listen`, so that a status or error arriving during that call is not overwritten.
    s.isListening = true;
    s.partialTranscript.clear();
  });
  const kit::Alive alive = m_life.alive();
  // Partial results are required, not just decoration: `stopListening` sends whatever words have
  // reached `partialTranscript` by then.
  _stt->listen(this,
               {.localeId = QStringLiteral("hi_IN"),
                .phrases = {},
                .listenFor = std::chrono::milliseconds(kListenForMs),
                .pauseFor = std::chrono::milliseconds(kPauseForMs),
                .partialResults = true,
                .cancelOnError = true},
               [this, alive](const engine::SpeechRecognitionResult& result) {
                 if (!alive) return;
                 // Each result replaces the words shown before it; they are not appended.
                 update([&](AITeacherState& s) { s.partialTranscript = result.words; });
                 // A final result without words sends nothing; listening then ends through the
                 // status or error handler.
                 if (result.final && !result.words.isEmpty()) _onSttDone();
               });
  co_return;
}

QCoro::Task<> AITeacherNotifier::stopListening() {
  if (_stt) _stt->stop();
  _onSttDone();
  co_return;
}

// Shared end of listening for a final result, the "notListening" status and the stop button. The
// first call takes the words and clears them, so a second call with no new words in between sends
// nothing.
void AITeacherNotifier::_onSttDone() {
  // Copied before the update below, which clears the transcript.
  const QString taken = state().partialTranscript.trimmed();
  update([](AITeacherState& s) {
    s.isListening = false;
    s.partialTranscript.clear();
  });
  if (!taken.isEmpty()) m_tasks.spawn(sendMessage(taken), kAiTeacherTag);
}
