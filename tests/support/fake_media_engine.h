#pragma once

// A media engine for tests of players: its players play on the application clock (a FakeClock in
// tests), 100 ms at a time, so a test moves a video on by advancing the clock. Durations and failures
// are set per path; anything not set plays for 60 s.
#include "engine/plugins/media_engine.h"
#include "kit/clock.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <utility>

namespace lumora::test {

class FakeMediaEngine;

class FakeMediaPlayer final : public engine::MediaPlayer {
 public:
  FakeMediaPlayer(FakeMediaEngine& engine, QObject* parent);
  ~FakeMediaPlayer() override;

  std::optional<QString> open(const QString& path, bool play) override;
  void play() override {
    if (m_path.isEmpty() || m_playing) return;
    if (m_completed) return;
    m_playing = true;
    m_ticker = kit::Clock::instance().periodic(std::chrono::milliseconds(100), [this] { _tick(); });
    emit playingChanged(true);
  }
  void pause() override {
    if (!m_playing) return;
    m_playing = false;
    m_ticker.cancel();
    emit playingChanged(false);
  }
  std::optional<QString> seek(double seconds) override;
  std::optional<QString> setRate(double rate) override {
    if (rate <= 0) return QStringLiteral("invalid rate");
    m_rate = rate;
    return std::nullopt;
  }
  void setVolume(int volume) override { m_volume = std::clamp(volume, 0, 100); }
  bool playing() const override { return m_playing; }
  double position() const override { return m_position; }
  double duration() const override { return m_duration; }
  bool completed() const override { return m_completed; }
  int volume() const override { return m_volume; }
  QString path() const override { return m_path; }
  bool hasSound() const override;

  double rate() const { return m_rate; }
  QList<double> seeks;  // every seek asked for, in order
  QStringList opened;   // every path opened, in order
  QList<bool> openedPlaying;

  // Plays to the end now (the completed event), or repeats that event.
  void finish() {
    m_position = m_duration;
    const bool was = m_playing;
    m_playing = false;
    m_ticker.cancel();
    m_completed = true;
    if (was) emit playingChanged(false);
    emit completedChanged(true);
  }

 private:
  void _tick() {
    m_position = std::min(m_duration, m_position + 0.1 * m_rate);
    emit positionChanged(m_position);
    if (m_position >= m_duration) finish();
  }

  FakeMediaEngine& m_engine;
  QString m_path;
  bool m_playing = false;
  bool m_completed = false;
  double m_position = 0;
  double m_duration = 0;
  double m_rate = 1.0;
  int m_volume = 100;
  kit::TimerHandle m_ticker;
};

class FakeMediaEngine final : public engine::MediaEngine {
 public:
  engine::MediaPlayer* createPlayer(QObject* parent) override {
    auto* player = new FakeMediaPlayer(*this, parent);
    players.append(player);
    return player;
  }
  FakeMediaPlayer* last() const { return players.isEmpty() ? nullptr : players.last().data(); }

  QHash<QString, double> durations;
  // Paths whose open fails at once, with this text; and paths that fail right after opening.
  QHash<QString, QString> openErrors;
  QHash<QString, QString> playErrors;
  // Paths whose open is taken but never gets going: no duration, no playing, no end, no failure.
  QSet<QString> stalledOpens;
  std::optional<QString> seekError;
  // A PC without a sound device: every player plays on in silence.
  bool soundless = false;
  QList<QPointer<FakeMediaPlayer>> players;
  // Every open of any player, also of players deleted since: the path and the volume set then.
  QList<std::pair<QString, int>> opens;
};

inline FakeMediaPlayer::FakeMediaPlayer(FakeMediaEngine& engine, QObject* parent)
    : engine::MediaPlayer(parent), m_engine(engine) {}
inline FakeMediaPlayer::~FakeMediaPlayer() = default;
inline bool FakeMediaPlayer::hasSound() const {
  return !m_engine.soundless;
}

inline std::optional<QString> FakeMediaPlayer::open(const QString& path, bool play) {
  opened.append(path);
  openedPlaying.append(play);
  m_engine.opens.append({path, m_volume});
  if (m_engine.openErrors.contains(path)) return m_engine.openErrors.value(path);
  pause();
  const bool wasCompleted = m_completed;
  m_path = path;
  m_position = 0;
  m_completed = false;
  m_duration = m_engine.durations.value(path, 60.0);
  if (wasCompleted) emit completedChanged(false);
  if (m_engine.stalledOpens.contains(path)) {
    m_duration = 0;
    return std::nullopt;
  }
  emit durationChanged(m_duration);
  if (m_engine.playErrors.contains(path)) {
    emit failed(m_engine.playErrors.value(path));
    return std::nullopt;
  }
  if (play) this->play();
  return std::nullopt;
}

inline std::optional<QString> FakeMediaPlayer::seek(double seconds) {
  seeks.append(seconds);
  if (m_engine.seekError) return m_engine.seekError;
  m_position = std::clamp(seconds, 0.0, m_duration);
  return std::nullopt;
}

// The video output of the fake engine: a plain widget that remembers its player.
class FakeMediaVideo final : public engine::MediaVideo {
 public:
  QWidget* createVideoOutput(engine::MediaPlayer& player, QWidget* parent) override {
    auto* w = new QWidget(parent);
    w->setProperty("fakeVideoOf", QVariant::fromValue(static_cast<QObject*>(&player)));
    ++outputs;
    return w;
  }
  int outputs = 0;
};

}  // namespace lumora::test
