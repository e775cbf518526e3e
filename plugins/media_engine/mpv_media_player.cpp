#include "plugins/media_engine/mpv_media_player.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMetaObject>
#include <QtGlobal>

#include <mpv/client.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>

namespace plugins {

namespace {

enum MpvObserved : quint64 { observedPause = 1, observedTime, observedDuration, observedAudioOutput };

std::atomic<bool> soundMissing{false};

QString mpvErrorText(int code) {
  return QString::fromUtf8(mpv_error_string(code));
}

}  // namespace

MpvMediaPlayer::MpvMediaPlayer(const MpvPlayerOptions& options, QObject* parent) : engine::MediaPlayer(parent) {
  // libmpv refuses to start unless the numeric locale is "C" (a Hindi locale is not).
  std::setlocale(LC_NUMERIC, "C");
  m_mpv = mpv_create();
  if (!m_mpv) {
    m_startError = QStringLiteral("the media library could not start");
    return;
  }
  const auto set = [this](const char* name, const QString& value) {
    mpv_set_option_string(m_mpv, name, value.toUtf8().constData());
  };
  set("vo", options.videoOutput);
  m_wantsSound = options.audioOutput != QLatin1String("null");
  if (!options.audioOutput.isEmpty()) {
    set("ao", options.audioOutput);
  } else if (soundMissing) {
    set("ao", QStringLiteral("null"));
  }
  // Without a working sound device the file plays on silently instead of ending in an error.
  set("audio-fallback-to-null", QStringLiteral("yes"));
  set("hwdec", QStringLiteral("no"));
  set("idle", QStringLiteral("yes"));
  // The end of a file is its end-of-file event: a watched end-of-file flag can stay true from one
  // short file to the next (untimed outputs play one in milliseconds) and then never changes.
  set("keep-open", QStringLiteral("no"));
  set("input-default-bindings", QStringLiteral("no"));
  set("osc", QStringLiteral("no"));
  set("terminal", QStringLiteral("no"));
  set("pause", QStringLiteral("yes"));
  if (options.untimed) {
    set("untimed", QStringLiteral("yes"));
    set("ao-null-untimed", QStringLiteral("yes"));
  }
  if (const int rc = mpv_initialize(m_mpv); rc < 0) {
    m_startError = mpvErrorText(rc);
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
    return;
  }
  mpv_observe_property(m_mpv, observedPause, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(m_mpv, observedTime, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(m_mpv, observedDuration, "duration", MPV_FORMAT_DOUBLE);
  mpv_observe_property(m_mpv, observedAudioOutput, "current-ao", MPV_FORMAT_STRING);
  if (m_wantsSound && soundMissing) {
    m_hasSound = false;
  }
  // The wakeup comes on one of libmpv's threads: the events are read on ours.
  mpv_set_wakeup_callback(
      m_mpv,
      [](void* context) {
        auto* player = static_cast<MpvMediaPlayer*>(context);
        QMetaObject::invokeMethod(player, [player] { player->_drainEvents(); }, Qt::QueuedConnection);
      },
      this);
}

MpvMediaPlayer::~MpvMediaPlayer() {
  emit aboutToTerminate();
  if (m_mpv) {
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
  }
}

std::optional<QString> MpvMediaPlayer::_command(const QStringList& args) {
  if (!m_mpv) return m_startError.value_or(QStringLiteral("no media library"));
  std::vector<QByteArray> bytes;
  bytes.reserve(args.size());
  for (const QString& a : args) bytes.push_back(a.toUtf8());
  std::vector<const char*> argv;
  for (const QByteArray& b : bytes) argv.push_back(b.constData());
  argv.push_back(nullptr);
  if (const int rc = mpv_command(m_mpv, argv.data()); rc < 0) return mpvErrorText(rc);
  return std::nullopt;
}

std::optional<QString> MpvMediaPlayer::open(const QString& path, bool play) {
  if (!m_mpv) return m_startError.value_or(QStringLiteral("no media library"));
  if (!QFileInfo(path).isFile()) return QStringLiteral("file not found: ") + path;
  m_path = path;
  m_loaded = false;
  m_position = 0;
  m_duration = 0;
  m_pendingSeek.reset();
  m_seekingTo.reset();
  if (m_completed) {
    m_completed = false;
    emit completedChanged(false);
  }
  int flag = play ? 0 : 1;
  mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
  m_paused = !play;
  ++m_loadId;
  if (m_holdForOutput) {
    m_heldLoad = true;
    _updatePlaying();
    return std::nullopt;
  }
  // An absolute path: a name that starts with a dash or names a protocol is never read as one.
  if (auto error = _command({QStringLiteral("loadfile"), QFileInfo(path).absoluteFilePath(), QStringLiteral("replace")})) {
    return error;
  }
  _updatePlaying();
  return std::nullopt;
}

void MpvMediaPlayer::outputReady() {
  m_holdForOutput = false;
  if (!m_heldLoad) return;
  m_heldLoad = false;
  if (auto error = _command({QStringLiteral("loadfile"), QFileInfo(m_path).absoluteFilePath(), QStringLiteral("replace")})) {
    emit failed(*error);
  }
}

void MpvMediaPlayer::play() {
  if (!m_mpv) return;
  if (m_completed) return;
  int flag = 0;
  mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void MpvMediaPlayer::pause() {
  if (!m_mpv) return;
  int flag = 1;
  mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

std::optional<QString> MpvMediaPlayer::seek(double seconds) {
  if (!m_mpv) return m_startError.value_or(QStringLiteral("no media library"));
  // Until the file is open libmpv cannot seek: the seek waits for it.
  if (!m_loaded) {
    m_pendingSeek = std::max(0.0, seconds);
    return std::nullopt;
  }
  const double at = std::max(0.0, seconds);
  if (auto error = _command({QStringLiteral("seek"), QString::number(at, 'f', 3), QStringLiteral("absolute")})) {
    return error;
  }
  m_seekingTo = at;
  return std::nullopt;
}

std::optional<QString> MpvMediaPlayer::setRate(double rate) {
  if (!m_mpv) return m_startError.value_or(QStringLiteral("no media library"));
  if (const int rc = mpv_set_property(m_mpv, "speed", MPV_FORMAT_DOUBLE, &rate); rc < 0) return mpvErrorText(rc);
  return std::nullopt;
}

void MpvMediaPlayer::setVolume(int volume) {
  m_volume = std::clamp(volume, 0, 100);
  if (!m_mpv) return;
  double v = m_volume;
  mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &v);
}

double MpvMediaPlayer::position() const {
  if (m_pendingSeek) return *m_pendingSeek;
  if (m_seekingTo) return *m_seekingTo;
  return m_position;
}

void MpvMediaPlayer::_updatePlaying() {
  const bool now = m_loaded && !m_paused && !m_completed;
  if (now == m_playing) return;
  m_playing = now;
  emit playingChanged(now);
}

void MpvMediaPlayer::_drainEvents() {
  while (m_mpv) {
    mpv_event* event = mpv_wait_event(m_mpv, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        if (m_pendingSeek) {
          const double at = *m_pendingSeek;
          m_pendingSeek.reset();
          (void)seek(at);
        }
        _updatePlaying();
        break;
      case MPV_EVENT_PLAYBACK_RESTART:
        // A seek has landed: from here the reported position is the real one.
        m_seekingTo.reset();
        break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event->data);
        // A sound device that failed is no fault of the file: what could be shown has been, and the
        // file is at its end.
        const bool soundOnly = end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED;
        if (soundOnly) _audioOutputChanged("null");
        if (end->reason == MPV_END_FILE_REASON_ERROR && !soundOnly) {
          m_loaded = false;
          _updatePlaying();
          emit failed(mpvErrorText(end->error));
        } else if ((end->reason == MPV_END_FILE_REASON_EOF || soundOnly) && m_loaded && !m_completed) {
          m_loaded = false;
          m_completed = true;
          m_position = std::max(m_position, m_duration);
          _updatePlaying();
          emit completedChanged(true);
        }
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<mpv_event_property*>(event->data);
        if (event->reply_userdata == observedPause && prop->format == MPV_FORMAT_FLAG) {
          m_paused = *static_cast<int*>(prop->data) != 0;
          _updatePlaying();
        } else if (event->reply_userdata == observedTime && prop->format == MPV_FORMAT_DOUBLE) {
          m_position = *static_cast<double*>(prop->data);
          emit positionChanged(m_position);
        } else if (event->reply_userdata == observedDuration && prop->format == MPV_FORMAT_DOUBLE) {
          m_duration = *static_cast<double*>(prop->data);
          emit durationChanged(m_duration);
        } else if (event->reply_userdata == observedAudioOutput && prop->format == MPV_FORMAT_STRING) {
          _audioOutputChanged(*static_cast<char**>(prop->data));
        }
        break;
      }
      default: break;
    }
  }
}

void MpvMediaPlayer::_audioOutputChanged(const char* name) {
  if (!m_wantsSound || !m_hasSound || !name || std::strcmp(name, "null") != 0) return;
  m_hasSound = false;
  if (!soundMissing.exchange(true)) {
    qWarning("media engine: no sound output could be opened; playing without sound");
  }
  // The same player would probe every device again for its next file.
  mpv_set_property_string(m_mpv, "ao", "null");
  emit soundUnavailable();
}

bool MpvMediaPlayer::soundKnownMissing() {
  return soundMissing;
}

void MpvMediaPlayer::resetSoundKnownMissing() {
  soundMissing = false;
}

}  // namespace plugins

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_mpv_media_player.cpp"
