/*
 * Runs the start, picture and failure states shared by the camera sources, and picks the source
 * for a camera name. A start stays pending until the first picture, an error or the time limit
 * answers it; later pictures replace the stored image and repaint the previews. A failure is
 * final: the source is stopped, further pictures are dropped, and another try needs a new
 * controller. Callbacks may run before the call that was given them returns.
 */
#include "plugins/camera/camera_plugin.h"

#include "engine/qt_multimedia_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPointer>
#include <QTemporaryFile>
#include <QWidget>

#include <limits>
#include <utility>

namespace plugins {

namespace {

// Paints the camera's latest picture, filling the widget (the overflow of the other side is cut off).
// It keeps the last picture once the camera is gone.
class FramePreview final : public QWidget {
 public:
  // The current picture is taken at once, since a still image sends no further signal that would
  // bring it to a preview created later.
  FramePreview(FrameCameraController* camera, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cameraFramePreview"));
    // Qt skips erasing the background, so paintEvent has to cover the whole widget itself, also
    // while there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_image = camera->currentImage();
    connect(camera, &FrameCameraController::imageChanged, this, [this, camera] {
      m_image = camera->currentImage();
      update();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull()) return;
    // A 640x480 picture in a 400x400 widget becomes 533x400 and starts at x = -66, so both sides
    // are cut about equally.
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
  }

 private:
  QImage m_image;
};

// A camera asked for that the machine does not have (any more): its start says so.
class MissingCamera final : public FrameCameraController {
 public:
  MissingCamera(QString error, int startLimitMs)
      : FrameCameraController(startLimitMs), m_error(std::move(error)) {}

 protected:
  // The returned text ends the start in initialize, so a missing camera reports through the same
  // callback as a device that fails to open.
  std::optional<QString> startSource() override { return m_error; }
  void stopSource() override {}

 private:
  QString m_error;
};

}  // namespace

int presetHeight(engine::CameraResolutionPreset preset) {
  using enum engine::CameraResolutionPreset;
  switch (preset) {
    case low: return 240;
    case medium: return 480;
    case high: return 720;
    case veryHigh: return 1080;
    case ultraHigh: return 2160;
    // The largest int as height leaves file pictures unscaled and makes the tallest mode of a
    // device the nearest one.
    case max: break;
  }
  return std::numeric_limits<int>::max();
}

// Matches English words in the platform's text, whatever their case. The busy test comes first and
// wins when a text fits both groups; a text of blanks alone counts as empty.
QString cameraErrorText(const QString& platformError) {
  const QString error = platformError.trimmed();
  if (error.contains(QLatin1String("busy"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("in use"), Qt::CaseInsensitive)) {
    return QStringLiteral("the camera is in use by another program");
  }
  if (error.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("not permitted"), Qt::CaseInsensitive) ||
      error.contains(QLatin1String("access denied"), Qt::CaseInsensitive)) {
    return QStringLiteral("permission to use the camera was refused");
  }
  if (error.isEmpty()) return QStringLiteral("the camera could not be opened");
  return QStringLiteral("the camera could not be opened: ") + error;
}

FrameCameraController::FrameCameraController(int startLimitMs) : m_startLimitMs(startLimitMs) {
  m_startLimit.setSingleShot(true);
  connect(&m_startLimit, &QTimer::timeout, this, [this] {
    fail(QStringLiteral("the camera showed no picture within %1 seconds").arg(m_startLimitMs / 1000.0));
  });
}

// The sources stop their devices in their own destructors; no callback runs from here on.
FrameCameraController::~FrameCameraController() = default;

// Works once per controller: a pending, finished or failed start refuses another, and that refusal
// leaves the running state untouched.
void FrameCameraController::initialize(std::function<void(std::optional<QString> error)> done) {
  if (m_startDone || m_initialized || m_stopped) {
    done(QStringLiteral("the camera was started already"));
    return;
  }
  // Stored before the source starts, because showImage or fail may answer from inside startSource.
  m_startDone = std::move(done);
  if (const std::optional<QString> error = startSource()) {
    _answerStart(error);
    return;
  }
  // A source may have shown its first picture already (a still image does at once).
  if (m_startDone) m_startLimit.start(m_startLimitMs);
}

double FrameCameraController::aspectRatio() const {
  // 0 stands for no known ratio, so callers must check before dividing by it.
  if (m_image.isNull() || m_image.height() == 0) return 0;
  return static_cast<double>(m_image.width()) / m_image.height();
}

QWidget* FrameCameraController::createPreview(QWidget* parent) {
  return new FramePreview(this, parent);
}

// The failure is checked first: the last image outlives a stopped camera and would otherwise be
// saved as if it were new.
void FrameCameraController::takePicture(std::function<void(engine::CameraPicture picture)> done) {
  if (m_failure) {
    done({.path = {}, .error = m_failure});
    return;
  }
  if (!m_initialized || m_image.isNull()) {
    done({.path = {}, .error = QStringLiteral("the camera is not started")});
    return;
  }
  QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("lumora-camera-XXXXXX.jpg")));
  // The file must outlive this object, as the receiver gets only its path; from here on a failed
  // write has to remove it explicitly.
  file.setAutoRemove(false);
  if (!file.open()) {
    done({.path = {}, .error = QStringLiteral("the picture could not be written: ") + file.errorString()});
    return;
  }
  QImageWriter writer(&file, "jpg");
  writer.setQuality(92);
  if (!writer.write(m_image)) {
    const QString why = writer.errorString();
    file.remove();
    done({.path = {}, .error = QStringLiteral("the picture could not be written: ") + why});
    return;
  }
  // Closing flushes the buffered bytes before the path is handed out.
  file.close();
  done({.path = file.fileName(), .error = std::nullopt});
}

// The image is stored and announced before the start is answered, so the start callback can
// already read the aspect ratio or take a picture.
void FrameCameraController::showImage(QImage image) {
  if (m_stopped || image.isNull()) return;
  m_image = std::move(image);
  emit imageChanged();
  if (m_startDone) _answerStart(std::nullopt);
}

// While the start is pending the error goes to its callback alone; the failed signal is for
// cameras that had started.
void FrameCameraController::fail(const QString& error) {
  if (m_stopped) return;
  if (m_startDone) {
    _answerStart(error);
    return;
  }
  // Set before the source is stopped and the signal sent, so a further failure or picture arriving
  // meanwhile is ignored.
  m_stopped = true;
  m_failure = error;
  stopSource();
  if (m_initialized) emit failed(error);
}

// Ends the pending start exactly once: the callback is moved out, and the timer stopped so that it
// cannot fail a running camera later. All state is settled before the callback runs, since that
// may call back into the controller.
void FrameCameraController::_answerStart(std::optional<QString> error) {
  m_startLimit.stop();
  std::function<void(std::optional<QString>)> done = std::exchange(m_startDone, nullptr);
  if (error) {
    m_stopped = true;
    m_failure = error;
    stopSource();
  } else {
    m_initialized = true;
  }
  if (done) done(std::move(error));
}

std::unique_ptr<FrameCameraController> createFailingCamera(QString error, int startLimitMs) {
  return std::make_unique<MissingCamera>(std::move(error), startLimitMs);
}

CameraPlugin::CameraPlugin(int startLimitMs) : m_startLimitMs(startLimitMs) {
  engine::useFfmpegMediaBackend();
}

QString CameraPlugin::fileCameraName(const QString& path) {
  return QStringLiteral("Camera file ") + QFileInfo(path).fileName();
}

// With the variable set the file is listed without checking that it exists; a missing one shows up
// as an error when the camera starts.
void CameraPlugin::availableCameras(std::function<void(engine::CameraList list)> done) {
  const QString file = qEnvironmentVariable(kCameraFileVariable);
  if (!file.isEmpty()) {
    done({.cameras = {{.name = fileCameraName(file), .lensDirection = engine::CameraLensDirection::external}},
          .error = std::nullopt});
    return;
  }
  done(listSystemCameras());
}

// Does not return null: a name that matches neither the file nor a connected device gives a
// controller whose start fails. The variable is read anew here, so the name must match the file it
// holds now, not the one at listing time.
std::unique_ptr<engine::CameraController> CameraPlugin::createController(
    const engine::CameraDescription& camera, engine::CameraResolutionPreset preset, bool /*enableAudio*/) {
  // Nothing here records sound, so no microphone is opened whatever `enableAudio` asks.
  const QString file = qEnvironmentVariable(kCameraFileVariable);
  if (!file.isEmpty() && camera.name == fileCameraName(file))
    return createFileCamera(file, preset, m_startLimitMs);
  // Also reached with the variable set, when the name asked for is not the file's.
  if (std::unique_ptr<FrameCameraController> system = createSystemCamera(camera.name, preset, m_startLimitMs))
    return system;
  return createFailingCamera(QStringLiteral("the camera \"%1\" is not connected").arg(camera.name),
                             m_startLimitMs);
}

}  // namespace plugins

void RegisterCameraPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::CameraPlugin>());
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_camera_plugin.cpp"
