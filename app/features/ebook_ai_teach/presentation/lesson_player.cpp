/*
 * Plays a lesson's beats in order as a coroutine and keeps the position in the resume box.
 * Starting, pausing, seeking and disposing each call _newRun, which raises the generation number
 * and wakes whatever the previous run is waiting for. The run compares its own token with that
 * number after each wait and leaves quietly once they differ, so two runs do not drive the one
 * media player together. _runFrom walks the beats, _playFile handles one file from opening to its
 * end, and both do their waiting through _waitFor.
 */
#include "features/ebook_ai_teach/presentation/lesson_player.h"

#include "core/logging/app_logger.h"
#include "core/stats/watch_time.h"
#include "engine/plugins/media_engine.h"
#include "kit/box_store.h"
#include "kit/format.h"
#include "kit/whole_number.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;

namespace {

const QString kLessonLogTag = QStringLiteral("EbookLesson");

// How long a beat without a voice file stays current before the run moves on.
constexpr auto kSilentBeat = 350ms;
constexpr auto kSeekSettle = 280ms;
constexpr auto kOpenLimit = 15s;
// The limit for a clip whose length the player does not report; otherwise _playFile works the
// limit out from the length.
constexpr auto kNoDurationLimit = 300s;
constexpr auto kReleaseLimit = 5s;
constexpr auto kWatchTick = 15s;
constexpr qint64 kRecentSeekMs = 2500;

kit::Box& lessonResumeBox() {
  return kit::BoxStore::instance().box(QStringLiteral("ai_content"));
}

qint64 lessonNowMs() {
  return kit::Clock::instance().nowMicros() / 1000;
}

// What the media player tells of the one file being played, while it is played.
class PackAudioWatch {
 public:
  // Has to be created before the file is opened, so that a signal sent during opening is not
  // missed. It lives only as long as one _playFile call.
  explicit PackAudioWatch(engine::MediaPlayer* player) {
    using engine::MediaPlayer;
    m_connections = {
        QObject::connect(player, &MediaPlayer::durationChanged,
                         [this](double seconds) {
                           if (seconds > 0) loaded.complete({});
                         }),
        QObject::connect(player, &MediaPlayer::playingChanged,
                         [this](bool playing) {
                           if (playing) loaded.complete({});
                         }),
        QObject::connect(player, &MediaPlayer::completedChanged,
                         [this](bool completed) {
                           // A change back to false is not an ending.
                           if (!completed) return;
                           // A clip can end before its length or its start was reported; without
                           // this the opening wait would run into its limit.
                           loaded.complete({});
                           ended.complete({});
                         }),
        QObject::connect(player, &MediaPlayer::failed,
                         [this](const QString& error) {
                           // Keeps the first error and ends both waits, whichever is in progress.
                           // A completed future therefore does not mean success: the caller must
                           // look at `failure` first.
                           if (!failure) failure = error;
                           loaded.complete({});
                           ended.complete({});
                         }),
    };
  }
  // The connections have no receiver object and their lambdas hold `this`, so they would outlive
  // the watch and call into freed memory. Copying is ruled out for the same reason.
  ~PackAudioWatch() {
    for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
  }
  PackAudioWatch(const PackAudioWatch&) = delete;
  PackAudioWatch& operator=(const PackAudioWatch&) = delete;

  // Open: the player knows the file (it plays it, knows its length, has finished it) or gave up on it.
  kit::Future<kit::Unit> loaded;
  kit::Future<kit::Unit> ended;
  std::optional<QString> failure;

 private:
  QList<QMetaObject::Connection> m_connections;
};

}  // namespace

// A resume box that throws must not stop the lesson from opening, so the error is swallowed and
// the index stays as it was initialised.
LessonPlayer::LessonPlayer(LessonPack pack, QString pdfPath, engine::MediaEngine* media, QObject* parent)
    : kit::NotifierBase(parent), m_pack(std::move(pack)), m_pdfPath(std::move(pdfPath)), m_media(media) {
  // Only a whole number inside the lesson counts: anything else starts at the first beat.
  try {
    const std::optional<qint64> at = kit::wholeNumber(lessonResumeBox().get(resumeKeyOf(m_pdfPath)));
    if (at && *at >= 0 && *at < length()) m_index = static_cast<int>(*at);
  } catch (...) {
  }
}

LessonPlayer::~LessonPlayer() {
  // Loops and timers still pending find their owner gone; the media player goes with its parent.
  m_disposed = true;
  m_watchTimer.cancel();
  m_seekTimer.cancel();
  _newRun();
}

// Drops the drive letter, so "E:/Books/ch1.pdf" and "F:/Books/ch1.pdf" share one saved position
// when a drive turns up under another letter. Nothing else is normalised: a different case or
// slash gives a different key.
QString LessonPlayer::resumeKeyOf(const QString& pdfPath) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  QString path = pdfPath;
  return QString::fromLatin1(kResumePrefix) + path.remove(drive);
}

// The pause shrinks with the speed: 700 ms at 1×, 350 ms at 2× and 1400 ms at 0.5×. The speed must
// not be zero, which the clamp in setSpeed ensures.
std::chrono::milliseconds LessonPlayer::_gapAfterVoicedBeat(double speed) {
  return std::chrono::milliseconds(kit::roundToInt(700.0 / speed));
}

const Beat& LessonPlayer::current() const {
  return m_pack.beats().at(std::clamp(m_index, 0, length() - 1));
}

// Both times are cut to whole milliseconds before dividing: 3 s of a 12 s clip gives 3000 / 12000
// = 0.25. An unknown length gives 0, and a position past the end gives 1.
double LessonPlayer::clipProgress() const {
  if (!m_player) return 0.0;
  const auto duration = static_cast<qint64>(m_player->duration() * 1000);
  if (duration <= 0) return 0.0;
  const auto position = static_cast<qint64>(m_player->position() * 1000);
  return std::clamp(static_cast<double>(position) / static_cast<double>(duration), 0.0, 1.0);
}

bool LessonPlayer::recentlySeeked() const {
  return lessonNowMs() - m_lastSeekAt < kRecentSeekMs;
}

// Reading clears the flag, so one end of the lesson is acted on once.
bool LessonPlayer::consumeFinished() {
  return std::exchange(m_finished, false);
}

// The order matters: the number is raised and a fresh future put in place before the old one
// completes. A waiter that resumes at once then already finds its token stale, and a new wait
// cannot attach to the finished run.
void LessonPlayer::_newRun() {
  ++m_generation;
  kit::Future<kit::Unit> ended = std::exchange(m_runEnded, kit::Future<kit::Unit>());
  ended.complete({});
}

// A failed write costs only the saved position; playback goes on.
void LessonPlayer::_saveResume() {
  try {
    lessonResumeBox().put(resumeKeyOf(m_pdfPath), m_index);
  } catch (...) {
  }
}

void LessonPlayer::_pauseMedia() {
  // The engine's pause cannot fail; a player that is gone has nothing to pause.
  if (m_player) m_player->pause();
}

// Whichever comes first decides the result: the event, the end of the current run or the limit.
// Callers must still check that the player is alive and their token current, as either can change
// while they wait.
QCoro::Task<LessonPlayer::WaitEnd> LessonPlayer::_waitFor(kit::Future<kit::Unit> event,
                                                          std::chrono::milliseconds limit) {
  kit::Future<WaitEnd> race;
  event.then([race]() mutable { race.complete(WaitEnd::happened); });
  m_runEnded.then([race]() mutable { race.complete(WaitEnd::interrupted); });
  kit::TimerHandle timer =
      kit::Clock::instance().singleShot(limit, [race]() mutable { race.complete(WaitEnd::timedOut); });
  const WaitEnd end = co_await race;
  co_return end;
}

QCoro::Task<> LessonPlayer::play() {
  if (m_playing || m_disposed) co_return;
  m_playing = true;
  // The timer keeps ticking through pauses and is not started twice. A tick adds its 15 seconds
  // only if the lesson is playing at that moment.
  if (!m_watchTimer.active()) {
    m_watchTimer = kit::Clock::instance().periodic(kWatchTick, [this] {
      if (m_playing) WatchTime::addSeconds(static_cast<int>(std::chrono::seconds(kWatchTick).count()));
    });
  }
  _notify();
  co_await _runFrom(m_index);
}

void LessonPlayer::startPlaying() {
  m_scope.spawn(play(), QStringLiteral("LessonPlayer"));
}

QCoro::Task<> LessonPlayer::_runFrom(int start) {
  // Taken before the first wait. After each wait `alive` is tested ahead of _stale, because _stale
  // reads members of a player that may be gone.
  const kit::Alive alive = m_scope.alive();
  _newRun();
  const quint64 token = m_generation;
  for (int a = start;; ++a) {
    // The index stays on the last beat, so playing again repeats that beat. All state is set
    // before _notify, so listeners see a finished, stopped lesson.
    if (a >= length()) {
      m_index = length() - 1;
      m_finished = true;
      _saveResume();
      m_playing = false;
      _notify();
      co_return;
    }
    if (_stale(token)) co_return;
    const Beat& beat = m_pack.beats().at(a);
    m_index = a;
    if (!beat.audioPath) {
      _notify();
      // This future is never completed, which makes the wait a plain delay that the end of the run
      // can cut short. Silent beats do not save the position.
      co_await _waitFor(kit::Future<kit::Unit>(), kSilentBeat);
      if (!alive || _stale(token)) co_return;
      continue;
    }
    _saveResume();
    _notify();
    const QString path = *beat.audioPath;
    const bool played = co_await _playFile(path, token);
    if (!alive || _stale(token)) co_return;
    // A file that failed is followed by the next beat at once, without the gap.
    if (!played) continue;
    co_await _waitFor(kit::Future<kit::Unit>(), _gapAfterVoicedBeat(m_speed));
    if (!alive || _stale(token)) co_return;
  }
}

// False means only that the file failed. True covers a clip played to its end as well as a run
// that is over, which the caller tells apart by its token.
QCoro::Task<bool> LessonPlayer::_playFile(QString path, quint64 token) {
  const kit::Alive alive = m_scope.alive();
  if (_stale(token)) co_return true;
  // Made at the first voiced beat and reused for the later ones.
  if (!m_player && m_media) m_player = m_media->createPlayer(this);
  QString error;
  if (!m_player) {
    error = QStringLiteral("no media player is available");
  } else {
    PackAudioWatch watch(m_player);
    if (std::optional<QString> refused = m_player->open(path, true)) {
      error = *refused;
    } else {
      const WaitEnd opened = co_await _waitFor(watch.loaded, kOpenLimit);
      if (!alive) co_return true;
      // The file may have begun to play after pause() or seekTo() had already paused the player,
      // so it is paused again here.
      if (_stale(token)) {
        _pauseMedia();
        co_return true;
      }
      if (watch.failure) {
        error = *watch.failure;
      } else if (opened == WaitEnd::timedOut || !m_player) {
        error = QStringLiteral("the file did not open within 15 s");
      } else if (std::optional<QString> rate = m_player->setRate(m_speed)) {
        error = QStringLiteral("the rate was refused: ") + *rate;
      } else {
        m_player->setVolume(m_volume);
        if (m_player->completed()) co_return true;
        const double seconds = m_player->duration();
        // At the slowest speed, 0.5×, a clip lasts twice its length; 20 s of slack come on top. A
        // 60 s clip may thus take 140 s before it counts as stalled.
        const std::chrono::milliseconds limit =
            seconds > 0 ? std::chrono::milliseconds(kit::roundToInt(seconds * 2000.0)) + 20s
                        : std::chrono::milliseconds(kNoDurationLimit);
        const WaitEnd ended = co_await _waitFor(watch.ended, limit);
        if (!alive) co_return true;
        // A run that was ended meanwhile is no failure of the file.
        if (ended == WaitEnd::interrupted || _stale(token)) co_return true;
        if (watch.failure) {
          error = *watch.failure;
        } else if (ended == WaitEnd::timedOut) {
          error = QStringLiteral("the file did not end within ") + QString::number(limit.count() / 1000) +
                  QStringLiteral(" s");
        } else {
          co_return true;
        }
      }
    }
  }
  AppLogger::error(QStringLiteral("Pack audio playback failed — skipping this beat"), kLessonLogTag,
                   error + QStringLiteral(" (") + path + QStringLiteral(")"));
  // Keeps a file that stalled from sounding on under the next beat.
  _pauseMedia();
  co_return false;
}

// The position inside the clip is not kept: play() starts the current beat again by opening its
// file anew.
void LessonPlayer::pause() {
  if (m_disposed) return;
  _newRun();
  m_playing = false;
  _notify();
  _pauseMedia();
}

void LessonPlayer::seekTo(int i) {
  if (m_disposed) return;
  const int to = std::clamp(i, 0, length() - 1);
  const bool wasPlaying = m_playing;
  m_lastSeekAt = lessonNowMs();
  _newRun();
  _pauseMedia();
  m_index = to;
  _saveResume();
  _notify();
  // `m_playing` stays true until the new run starts, so play() does nothing meanwhile. A pause or
  // another seek in that time raises the generation, and this timer's callback then finds its
  // token stale.
  if (wasPlaying) {
    // Rapid seeks (a dragged slider, repeated Next) keep `playing` and start one run, at the last beat.
    const quint64 token = m_generation;
    m_seekTimer = kit::Clock::instance().singleShot(kSeekSettle, [this, token] {
      if (_stale(token) || !m_playing) return;
      m_scope.spawn(_runFrom(m_index), QStringLiteral("LessonPlayer"));
    });
  }
}

// At the last beat the clamp in seekTo makes this start that beat again; previous() does the same
// at the first.
void LessonPlayer::next() {
  seekTo(m_index + 1);
}

void LessonPlayer::previous() {
  seekTo(m_index - 1);
}

void LessonPlayer::restart() {
  if (m_disposed) return;
  try {
    lessonResumeBox().remove(resumeKeyOf(m_pdfPath));
  } catch (...) {
  }
  seekTo(0);
}

// The speed is kept even without a player, or when the player refuses it, and _playFile applies it
// to each file it opens.
void LessonPlayer::setSpeed(double x) {
  if (m_disposed) return;
  // A value that is no number leaves the speed as it was.
  if (!std::isnan(x)) m_speed = std::clamp(x, 0.5, 2.0);
  _notify();
  if (m_player) {
    if (std::optional<QString> error = m_player->setRate(m_speed)) {
      AppLogger::error(QStringLiteral("Failed to set pack-audio rate"), kLessonLogTag, *error);
    }
  }
}

void LessonPlayer::setVolume(int v) {
  if (m_disposed) return;
  m_volume = std::clamp(v, 0, 100);
  _notify();
  // The engine clamps and keeps the volume; it reports no failure.
  if (m_player) m_player->setVolume(m_volume);
}

void LessonPlayer::dispose() {
  if (m_disposed) return;
  m_watchTimer.cancel();
  m_disposed = true;
  _newRun();
  m_seekTimer.cancel();
  if (m_player) {
    // m_player is emptied first, so later calls find no player while the release is still under
    // way.
    QPointer<engine::MediaPlayer> player = std::exchange(m_player, nullptr);
    m_scope.spawn(_release(player), QStringLiteral("LessonPlayer"));
  }
  disconnect(this, &kit::NotifierBase::changed, nullptr, nullptr);
}

QCoro::Task<> LessonPlayer::_release(QPointer<engine::MediaPlayer> player) {
  if (!player) co_return;
  kit::Future<kit::Unit> gone;
  // Connected before the deletion is queued, so the signal cannot be missed. The wait below only
  // reports a slow release and does not cancel the deletion.
  QObject::connect(player, &QObject::destroyed, [gone]() mutable { gone.complete({}); });
  player->pause();
  // On a later turn of the event loop: dispose may be called from inside one of the player's own
  // signals (a listener that closes the view).
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [player] { delete player.data(); }, Qt::QueuedConnection);
  const std::optional<kit::Unit> released = co_await kit::withTimeout(gone, kReleaseLimit);
  if (!released) {
    AppLogger::error(QStringLiteral("Pack audio player dispose stalled/failed"), kLessonLogTag,
                     QStringLiteral("the media player was not released within 5 s"));
  }
}
