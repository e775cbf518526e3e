#pragma once

#include "engine/plugins/media_engine.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

struct mpv_handle;

namespace plugins {

// How the players of a media engine are made: the libmpv options they start with.
struct MpvPlayerOptions {
  // The picture goes to a render context of the video output ("libmpv"); tests use "null".
  QString videoOutput = QStringLiteral("libmpv");
  QString audioOutput{};  // libmpv's choice when empty; with none that works, no sound at all
  // Play as fast as the outputs take it (the null outputs: at once), for tests.
  bool untimed = false;
};

// A media player over one libmpv instance. Its events are read on the UI thread, after libmpv's wakeup.
class MpvMediaPlayer final : public engine::MediaPlayer {
  Q_OBJECT
 public:
  MpvMediaPlayer(const MpvPlayerOptions& options, QObject* parent);
  ~MpvMediaPlayer() override;

  // The reason, when libmpv could not start (then every operation fails or does nothing).
  std::optional<QString> startError() const { return m_startError; }
  mpv_handle* handle() const { return m_mpv; }
  // The video output calls these: a file opened before its render context exists would lose its
  // picture (the output cannot start without it), so opening waits until the output is ready.
  void holdUntilOutputReady() { m_holdForOutput = true; }
  void outputReady();

  std::optional<QString> open(const QString& path, bool play) override;
  void play() override;
  void pause() override;
  std::optional<QString> seek(double seconds) override;
  std::optional<QString> setRate(double rate) override;
  void setVolume(int volume) override;
  bool playing() const override { return m_playing; }
  double position() const override;
  double duration() const override { return m_duration; }
  bool completed() const override { return m_completed; }
  int volume() const override { return m_volume; }
  QString path() const override { return m_path; }
  bool hasSound() const override { return m_hasSound; }

  // Whether some player of this process has found no sound output: later players start without one
  // rather than probe every device again (which takes seconds for each file on such a PC).
  static bool soundKnownMissing();
  static void resetSoundKnownMissing();

 signals:
  // Right before the instance ends: a render context on it must be freed now.
  void aboutToTerminate();

 private:
  void _drainEvents();
  void _updatePlaying();
  void _audioOutputChanged(const char* name);
  std::optional<QString> _command(const QStringList& args);

  mpv_handle* m_mpv = nullptr;
  std::optional<QString> m_startError;
  QString m_path;
  bool m_loaded = false;
  bool m_paused = true;
  bool m_playing = false;
  bool m_completed = false;
  double m_position = 0;
  double m_duration = 0;
  int m_volume = 100;
  std::optional<double> m_pendingSeek;  // asked for before the file was open
  std::optional<double> m_seekingTo;    // sent, not yet reached: the position reads as its target
  quint64 m_loadId = 0;
  bool m_holdForOutput = false;
  bool m_heldLoad = false;
  bool m_wantsSound = true;  // a real output was asked for, not the null one
  bool m_hasSound = true;
};

}  // namespace plugins
