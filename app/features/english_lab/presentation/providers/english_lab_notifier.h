#pragma once

#include "features/english_lab/domain/english_lab_models.h"
#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class EnglishLabService;

namespace engine {
class SpeechToText;
class TextToSpeechEngine;
}  // namespace engine

// The lab's conversation: sends each student message to the coach, listens on the application's one
// recogniser and speaks with the lab's own English voice. One for the application (`englishLabProvider`);
// the conversation lives in memory for the run.
class EnglishLabNotifier : public kit::Notifier<EnglishLabState> {
 public:
  static constexpr double kSpeechRate = 0.45;

  // Starts the speech set-up on the next turn of the event loop, without waiting for it.
  explicit EnglishLabNotifier(kit::ProviderContainer& container);
  ~EnglishLabNotifier() override;

  // Completes when the coach's reply is in the conversation; nothing for a blank text.
  QCoro::Task<> sendText(QString text);
  // The same on the notifier's own tasks, for a caller that does not wait (the page).
  void startSendText(QString text);
  void startListening();
  void stopListening();
  void speak(const QString& text);
  // Switches the mode and starts an empty conversation, also for the current mode.
  void setMode(EnglishLabMode mode);
  // The conversation stays; the next reply plays the new scenario.
  void setScenario(RolePlayScenario scenario);

  // Whether the recogniser answered that it can listen here.
  bool recogniserAvailable() const { return m_sttAvailable; }

 private:
  void _setUpSpeech();
  void _endListening();

  kit::ProviderContainer& m_container;
  EnglishLabService& m_service;
  QPointer<engine::TextToSpeechEngine> m_tts;
  engine::SpeechToText* m_stt = nullptr;
  bool m_sttAvailable = false;
  // Replies still awaited; `isLoading` stays set until the last of them is in.
  int m_pendingReplies = 0;
  // Utterances handed to the engine and not yet done.
  int m_pendingUtterances = 0;
  kit::Lifetime m_life;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<EnglishLabNotifier> englishLabProvider;
