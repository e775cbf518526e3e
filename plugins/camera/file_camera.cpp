// A video or image file shown as a camera: a still image is its one picture, a video plays in a loop
// without sound. Pictures taller than the preset's height are scaled down to it, as a camera would be
// opened at its nearest smaller size.
#include "plugins/camera/camera_plugin.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace plugins {

namespace {

QImage fitted(const QImage& image, int height) {
  QImage out = image.height() > height ? image.scaledToHeight(height, Qt::SmoothTransformation) : image;
  return out.convertToFormat(QImage::Format_RGB32);
}

class ImageFileCamera final : public FrameCameraController {
 public:
  ImageFileCamera(QString path, int height, int startLimitMs)
      : FrameCameraController(startLimitMs), m_path(std::move(path)), m_height(height) {}

 protected:
  std::optional<QString> startSource() override {
    QImageReader reader(m_path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
      return QStringLiteral("the camera file %1 could not be read: %2").arg(m_path, reader.errorString());
    }
    showImage(fitted(image, m_height));
    return std::nullopt;
  }
  void stopSource() override {}

 private:
  QString m_path;
  int m_height;
};

class VideoFileCamera final : public FrameCameraController {
 public:
  VideoFileCamera(QString path, int height, int startLimitMs)
      : FrameCameraController(startLimitMs), m_path(std::move(path)), m_height(height) {}
  ~VideoFileCamera() override { stopSource(); }

 protected:
  std::optional<QString> startSource() override {
    m_sink = std::make_unique<QVideoSink>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setVideoSink(m_sink.get());
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      QImage image = frame.toImage();
      if (!image.isNull()) showImage(fitted(image, m_height));
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& error) {
              fail(QStringLiteral("the camera file %1 could not be played: %2").arg(m_path, error));
            });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
              // Played once it has loaded: Qt's FFmpeg player crashes when told to play what it cannot read.
              if (status == QMediaPlayer::LoadedMedia &&
                  m_player->playbackState() == QMediaPlayer::StoppedState) {
                m_player->play();
              } else if (status == QMediaPlayer::InvalidMedia) {
                fail(QStringLiteral("the camera file %1 is no video or image that can be shown").arg(m_path));
              }
            });
    m_player->setSource(QUrl::fromLocalFile(m_path));
    return std::nullopt;
  }

  void stopSource() override {
    if (m_player) {
      m_player->disconnect(this);
      m_player->stop();
    }
    if (m_sink) m_sink->disconnect(this);
    m_player.reset();
    m_sink.reset();
  }

 private:
  QString m_path;
  int m_height;
  std::unique_ptr<QVideoSink> m_sink;
  std::unique_ptr<QMediaPlayer> m_player;
};

// Whether the file reads as a still image.
bool isImageFile(const QString& path) {
  QImageReader reader(path);
  return reader.canRead() && !reader.supportsAnimation();
}

// Whether the file is a video by its name and content; Qt's FFmpeg player crashes while loading a
// file that holds no media streams, so nothing else reaches it.
bool isVideoFile(const QString& path) {
  return QMimeDatabase().mimeTypeForFile(path).name().startsWith(QLatin1String("video/"));
}

}  // namespace

std::unique_ptr<FrameCameraController> createFileCamera(const QString& path,
                                                        engine::CameraResolutionPreset preset,
                                                        int startLimitMs) {
  const int height = presetHeight(preset);
  if (!QFileInfo(path).isFile()) {
    return createFailingCamera(QStringLiteral("the camera file %1 was not found").arg(path), startLimitMs);
  }
  if (isImageFile(path)) return std::make_unique<ImageFileCamera>(path, height, startLimitMs);
  if (isVideoFile(path)) return std::make_unique<VideoFileCamera>(path, height, startLimitMs);
  return createFailingCamera(
      QStringLiteral("the camera file %1 is no video or image that can be shown").arg(path), startLimitMs);
}

}  // namespace plugins
