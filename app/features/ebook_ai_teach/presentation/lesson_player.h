#pragma once

#include "features/ebook_ai_teach/presentation/lesson_pack.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/notifier.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

namespace engine {
class MediaEngine;
class MediaPlayer;
}  // namespace engine

// Plays the beats of one lesson pack in order: a voiced beat's MP3 file through a media player, then a
// short gap; a silent beat is shown briefly and passed over. Remembers per chapter PDF the beat to
// resume at ("ai_content" box) and counts watched time while playing. Listeners (`changed`) hear of
// every change, synchronously; the player knows nothing of the screen.
//
// Every start, pause, seek and dispose renews the run token, which ends any play loop still running
// (its waits are cut short at once), so at most one loop drives the media player.
class LessonPlayer : public kit::NotifierBase {
  Q_OBJECT
 public:
  static constexpr const char* kResumePrefix = "ebook_beat_v1_";

  // Restores the resume beat of `pdfPath`; plays nothing. `media` makes the one media player, on the
  // first voiced beat; without it every voiced beat is skipped as unplayable.
  LessonPlayer(LessonPack pack, QString pdfPath, engine::MediaEngine* media, QObject* parent = nullptr);
  ~LessonPlayer() override;

  // The resume key of a chapter PDF: its drive letter is left out, so the same book on another drive
  // resumes at the same beat.
  static QString resumeKeyOf(const QString& pdfPath);

  const LessonPack& pack() const { return m_pack; }
  const QString& pdfPath() const { return m_pdfPath; }
  int index() const { return m_index; }
  bool playing() const { return m_playing; }
  double speed() const { return m_speed; }
  int volume() const { return m_volume; }

  const Beat& current() const;
  int length() const { return static_cast<int>(m_pack.beats().size()); }
  // Position ÷ duration of the last opened file, 0 to 1; 0 before any file.
  double clipProgress() const;
  // Less than 2.5 s since the last seek.
  bool recentlySeeked() const;
  // Whether the lesson ran past its last beat since the last call.
  bool consumeFinished();

  // Starts or resumes at the current beat; completes when the play loop ends. Nothing when playing.
  QCoro::Task<> play();
  // The same, not awaited: the player owns its play loop.
  void startPlaying();
  void pause();
  // Makes beat i current (clamped); when playing, goes on from there 280 ms after the last such seek.
  void seekTo(int i);
  void next();
  void previous();
  // Forgets the resume beat and seeks to the first.
  void restart();
  void setSpeed(double x);  // clamped to 0.5..2.0
  void setVolume(int v);    // clamped to 0..100
  // Stops everything for good, releases the media player in the background and drops the listeners.
  void dispose();

 private:
  enum class WaitEnd { happened, timedOut, interrupted };

  // The pause after a voiced beat at `speed`: 700 ms ÷ speed, halves rounded away from zero.
  static std::chrono::milliseconds _gapAfterVoicedBeat(double speed);
  void _notify() { emit changed(); }
  void _newRun();
  bool _stale(quint64 token) const { return m_disposed || token != m_generation; }
  void _saveResume();
  void _pauseMedia();
  QCoro::Task<> _runFrom(int start);
  QCoro::Task<bool> _playFile(QString path, quint64 token);
  // Waits for `event`, at most `limit`, and no longer than the current run lasts.
  QCoro::Task<WaitEnd> _waitFor(kit::Future<kit::Unit> event, std::chrono::milliseconds limit);
  static QCoro::Task<> _release(QPointer<engine::MediaPlayer> player);

  const LessonPack m_pack;
  const QString m_pdfPath;
  engine::MediaEngine* const m_media;
  int m_index = 0;
  bool m_playing = false;
  bool m_disposed = false;
  double m_speed = 1.0;
  int m_volume = 100;
  qint64 m_lastSeekAt = 0;
  quint64 m_generation = 0;
  bool m_finished = false;
  QPointer<engine::MediaPlayer> m_player;
  // Completed and replaced whenever the run token changes: it wakes the waits of the ended run.
  kit::Future<kit::Unit> m_runEnded;
  kit::TimerHandle m_watchTimer;
  kit::TimerHandle m_seekTimer;
  kit::TaskScope m_scope;
};
