#pragma once

#include "features/ai_teacher/domain/ai_teacher_state.h"
#include "features/content/domain/chapter_content.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class HybridAiTeacherService;

namespace engine {
class SpeechToText;
class TextToSpeechEngine;
}  // namespace engine

// The AI teacher's chat: asks the answer chain, shows the answer as it streams in, speaks it in the
// saved teaching voice, listens to spoken questions, and starts the chat again for every new chapter
// and mode. One for the application (`aiTeacherProvider`); every panel shows the same chat.
class AITeacherNotifier : public kit::Notifier<AITeacherState> {
 public:
  // Starts `_init` without waiting for it. The speech plugins are found there.
  explicit AITeacherNotifier(kit::ProviderContainer& container);
  // Stops the voice and the listening; handlers and awaits still under way touch nothing after.
  ~AITeacherNotifier() override;

  // Completes when the answer is in the chat; nothing for a blank text or while an answer is prepared.
  QCoro::Task<> sendMessage(QString text);
  QCoro::Task<> startListening();
  // Ends listening early; what was recognised is sent.
  QCoro::Task<> stopListening();
  QCoro::Task<> stopSpeaking();
  // The same, started on the notifier's own tasks for a caller that does not wait (the panel).
  void startSendMessage(QString text);
  void startStopSpeaking();
  // Stops listening while it listens, else starts it.
  void toggleListening();
  // Sets the mode and starts the chat again (with the selected chapter in chapter mode, none in free).
  void switchMode(AITeacherMode mode);
  void toggleDetailedMode();
  void clearError();
  // Prepares the chain for `chapter`, empties the chat and greets. A newer call wins over an older one.
  QCoro::Task<> reinitForChapter(std::optional<ChapterContent> chapter);

  static QString _welcomeMessage(const std::optional<ChapterContent>& chapter, AITeacherMode mode);
  static bool _isDetailRequest(const QString& text);
  // Listening runs at most this long and ends after this much silence.
  static constexpr int kListenForMs = 10000;
  static constexpr int kPauseForMs = 2000;

 private:
  QCoro::Task<> _init();
  void _openSpeech();
  void _speak(const QString& text);
  void _onSttDone();
  void _appendMessage(AITeacherState& state, const QString& id, const QString& text, MessageRole role,
                      bool streaming) const;
  // The next message id: the microsecond clock, raised above the last id given.
  QString _nextId();

  kit::ProviderContainer& m_container;
  HybridAiTeacherService& _hybrid;
  QPointer<engine::TextToSpeechEngine> _tts;
  engine::SpeechToText* _stt = nullptr;
  bool _sttAvailable = false;
  std::optional<QString> m_chapterId;  // of the selected chapter last seen
  qint64 m_lastId = 0;
  // Each new chat (a chapter or mode change) is an epoch; answers of an older one are not shown.
  quint64 m_epoch = 0;
  kit::Lifetime m_life;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<AITeacherNotifier> aiTeacherProvider;
