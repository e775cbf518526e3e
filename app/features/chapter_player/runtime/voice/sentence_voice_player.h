#pragma once

#include "engine/plugins/media_engine.h"
#include "kit/async.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <memory>

// Plays the voice clip of one sentence at a time through the host's media engine and passes on where
// the clip is and when it has finished. One player serves one open chapter.
class SentenceVoicePlayer {
 public:
  static constexpr std::array<double, 6> kRates{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

  // `engine` may be null (a host without a media engine): then no clip ever starts.
  explicit SentenceVoicePlayer(engine::MediaEngine* engine);
  ~SentenceVoicePlayer();
  SentenceVoicePlayer(const SentenceVoicePlayer&) = delete;
  SentenceVoicePlayer& operator=(const SentenceVoicePlayer&) = delete;

  // Positions inside the clip, as the media player reports them while it plays.
  kit::BroadcastStream<std::chrono::milliseconds>& position() { return m_position; }
  // One event each time a clip has played to its end.
  kit::BroadcastStream<kit::Unit>& completed() { return m_completed; }

  // True when the clip was opened and started.
  QCoro::Task<bool> playFile(QString path);
  QCoro::Task<> seek(std::chrono::milliseconds to);
  QCoro::Task<> resume();
  QCoro::Task<> pause();
  QCoro::Task<> stop();
  // Moves the rate to the nearest supported one (of two equally near, the faster).
  QCoro::Task<> setSpeed(double rate);
  QCoro::Task<> dispose();

  double speed() const { return m_speed; }
  static double nearestRate(double rate);
  // The media player, null until the first clip.
  engine::MediaPlayer* mediaPlayer() const { return m_media; }

 private:
  void _makeMediaPlayer();
  void _releaseMediaPlayer();

  engine::MediaEngine* m_engine = nullptr;
  QPointer<engine::MediaPlayer> m_media;
  kit::BroadcastStream<std::chrono::milliseconds> m_position;
  kit::BroadcastStream<kit::Unit> m_completed;
  QMetaObject::Connection m_positionLink;
  QMetaObject::Connection m_completedLink;
  double m_speed = 1.0;
  bool m_disposed = false;
};
