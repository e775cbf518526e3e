#pragma once

#include "core/chapter_package/loader/chapter_package_loader.h"
#include "features/chapter_player/runtime/services/chapter_resume_service.h"
#include "features/chapter_player/runtime/state/runtime_state.h"
#include "features/chapter_player/runtime/voice/sentence_voice_player.h"
#include "kit/notifier.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace engine {
class MediaEngine;
}

// Plays the one open chapter package sentence by sentence: drives the current sentence's voice clip,
// follows its position to the word, sentence, paragraph, formula, diagram and page being read, derives
// the rectangles to highlight and keeps a resume point per package. Everything it knows is its state;
// every change replaces the parts that moved. Lives as long as the application: leaving the player
// page neither closes the chapter nor stops the voice.
class SmartBoardRuntimeController : public kit::Notifier<SmartBoardRuntimeState> {
 public:
  // A resume point is written during playback when this much time has passed since the last one.
  static constexpr std::chrono::seconds kResumeSaveGap{3};

  // `engine` may be null (a host without a media engine): clips then fail to start.
  explicit SmartBoardRuntimeController(engine::MediaEngine* engine);
  // Closes the open chapter (its resume point is written) without publishing a state.
  ~SmartBoardRuntimeController() override;

  // Opens the package at `path`, closing the open one first; true on success. The voice does not
  // start by itself. When another load starts before this one ends, the later one wins.
  QCoro::Task<bool> loadChapter(QString path);
  QCoro::Task<> unloadChapter();
  QCoro::Task<> play();
  QCoro::Task<> pause();
  QCoro::Task<> stop();
  QCoro::Task<> next();
  QCoro::Task<> previous();
  QCoro::Task<> restart();
  QCoro::Task<> setSpeed(double rate);

  // The same, started on the controller's own scope for callers that do not wait (the player's
  // buttons): a command still running when the controller goes away ends there.
  void startLoadingChapter(QString path);
  void startPlay();
  void startPause();
  void startStop();
  void startNext();
  void startPrevious();
  void startRestart();
  void startSetSpeed(double rate);

  ChapterPackageLoader& loader() { return m_loader; }
  const ChapterResumeService& resumeService() const { return m_resume; }
  // The voice of the open chapter; null while none is open.
  SentenceVoicePlayer* voicePlayer() const { return m_voice.get(); }

 private:
  QCoro::Task<> _playSentenceAt(int index);
  void _onPosition(std::chrono::milliseconds position);
  QCoro::Task<> _onClipCompleted();
  void _saveResume();
  void _setPlayback(const PlaybackState& playback);
  const LoadedChapterPackage* _package() const { return state().package->package.get(); }

  engine::MediaEngine* m_engine = nullptr;
  ChapterPackageLoader m_loader;
  ChapterResumeService m_resume;
  std::unique_ptr<SentenceVoicePlayer> m_voice;
  kit::Subscription m_positionSubscription;
  kit::Subscription m_completedSubscription;
  qint64 m_lastResumeSaveMs = 0;  // the epoch until the first save during playback
  bool m_advancing = false;
  quint64 m_loadSerial = 0;
  kit::TaskScope m_scope;
};
