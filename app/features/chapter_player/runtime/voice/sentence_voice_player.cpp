#include "features/chapter_player/runtime/voice/sentence_voice_player.h"

#include "core/logging/app_logger.h"
#include "engine/plugins/media_engine.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QString kVoiceTag = QStringLiteral("SentenceVoicePlayer");

// Whole milliseconds of a reported position; the small lift keeps 0.3 s from reading as 299 ms.
std::chrono::milliseconds clipMillis(double seconds) {
  return std::chrono::milliseconds(static_cast<qint64>(std::floor(std::max(0.0, seconds) * 1000.0 + 1e-6)));
}

}  // namespace

SentenceVoicePlayer::SentenceVoicePlayer(engine::MediaEngine* engine) : m_engine(engine) {}

SentenceVoicePlayer::~SentenceVoicePlayer() {
  _releaseMediaPlayer();
}

double SentenceVoicePlayer::nearestRate(double rate) {
  double best = kRates.front();
  for (double r : kRates) {
    if (!(std::abs(best - rate) < std::abs(r - rate))) best = r;
  }
  return best;
}

void SentenceVoicePlayer::_makeMediaPlayer() {
  if (m_media) return;
  if (!m_engine) throw std::runtime_error("no media engine on this host");
  m_media = m_engine->createPlayer(nullptr);
  if (!m_media) throw std::runtime_error("the media engine made no player");
  auto positions = m_position.sink();
  QPointer<engine::MediaPlayer> media = m_media;
  // Reports that arrive while the player is not playing belong to a clip that was replaced (a new
  // clip reports nothing before it has loaded): passed on, they would place the new sentence's
  // highlight by the old clip's time.
  m_positionLink = QObject::connect(m_media, &engine::MediaPlayer::positionChanged, m_media,
                                    [positions, media](double seconds) {
                                      if (media && media->playing()) positions(clipMillis(seconds));
                                    });
  auto ends = m_completed.sink();
  m_completedLink = QObject::connect(m_media, &engine::MediaPlayer::completedChanged, m_media,
                                     [ends](bool completed) {
                                       if (completed) ends(kit::Unit{});
                                     });
}

void SentenceVoicePlayer::_releaseMediaPlayer() {
  QObject::disconnect(m_positionLink);
  QObject::disconnect(m_completedLink);
  delete m_media.data();
  m_media = nullptr;
}

QCoro::Task<bool> SentenceVoicePlayer::playFile(QString path) {
  if (m_disposed) co_return false;
  if (!QFileInfo(path).isFile()) {
    AppLogger::warning(QStringLiteral("Voice clip missing: ") + path, kVoiceTag);
    co_return false;
  }
  try {
    _makeMediaPlayer();
    if (auto error = m_media->open(path, true)) throw std::runtime_error(error->toStdString());
    if (auto error = m_media->setRate(m_speed)) throw std::runtime_error(error->toStdString());
    AppLogger::debug(QStringLiteral("Voice Started: ") + path, kVoiceTag);
    co_return true;
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("Voice play failed"), kVoiceTag, QString::fromUtf8(e.what()));
    co_return false;
  }
}

QCoro::Task<> SentenceVoicePlayer::seek(std::chrono::milliseconds to) {
  if (m_media) {
    if (auto error = m_media->seek(static_cast<double>(to.count()) / 1000.0)) {
      AppLogger::warning(QStringLiteral("Voice seek failed: ") + *error, kVoiceTag);
    }
  }
  co_return;
}

QCoro::Task<> SentenceVoicePlayer::resume() {
  if (m_media) m_media->play();
  co_return;
}

QCoro::Task<> SentenceVoicePlayer::pause() {
  if (m_media) m_media->pause();
  co_return;
}

QCoro::Task<> SentenceVoicePlayer::stop() {
  // The engine's players have no stop of their own: a stopped clip is a paused one at its start.
  if (m_media) {
    m_media->pause();
    (void)m_media->seek(0);
  }
  co_return;
}

QCoro::Task<> SentenceVoicePlayer::setSpeed(double rate) {
  m_speed = nearestRate(rate);
  if (m_media) {
    if (auto error = m_media->setRate(m_speed)) {
      AppLogger::warning(QStringLiteral("Voice rate refused: ") + *error, kVoiceTag);
    }
  }
  co_return;
}

QCoro::Task<> SentenceVoicePlayer::dispose() {
  m_disposed = true;
  _releaseMediaPlayer();
  // Closing the streams: nothing reaches a listener that is still subscribed.
  m_position = kit::BroadcastStream<std::chrono::milliseconds>();
  m_completed = kit::BroadcastStream<kit::Unit>();
  co_return;
}
