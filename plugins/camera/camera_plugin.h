#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/camera.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace plugins {

// Names a video or image file that stands in for the machine's cameras: with it set, the file is the
// only camera listed, showing the file's pictures (a video loops). For tests, and for trying the face
// pages on a PC without a webcam.
inline constexpr char kCameraFileVariable[] = "LUMORA_CAMERA_FILE";

// How long a camera may take from its start to its first picture before the start is given up.
inline constexpr int kCameraStartLimitMs = 10000;


// The height a preset asks for (max: the largest there is).
int presetHeight(engine::CameraResolutionPreset preset);

// One picture size a camera can be opened at.
struct CameraMode {
  QSize size;
  float frameRate = 0;
};

// The index of the mode nearest the preset's height (the faster, then the wider, of equally near ones),
// or -1 when there is none.
int nearestMode(const QList<CameraMode>& modes, engine::CameraResolutionPreset preset);

// The platform's error of a camera as the text the user reads: a camera in use by another program and
// a refused permission said plainly, anything else with the platform's own words.
QString cameraErrorText(const QString& platformError);

// A camera that shows pictures as images: the preview paints the latest one, a picture is the latest one
// written as a JPEG file. The sources (a device, a file) hand it their pictures and their failures.
class FrameCameraController : public engine::CameraController {
  Q_OBJECT
 public:
  explicit FrameCameraController(int startLimitMs);
  ~FrameCameraController() override;

  void initialize(std::function<void(std::optional<QString> error)> done) final;
  bool isInitialized() const final { return m_initialized; }
  double aspectRatio() const final;
  QWidget* createPreview(QWidget* parent) final;
  void takePicture(std::function<void(engine::CameraPicture picture)> done) final;

  // The latest picture shown; null before the first.
  const QImage& currentImage() const { return m_image; }

 signals:
  void imageChanged();

 protected:
  // Starts the source; it answers through showImage and fail. The error text when it cannot start.
  virtual std::optional<QString> startSource() = 0;
  // Lets the device go; no picture or failure comes after it.
  virtual void stopSource() = 0;

  // A new picture from the source; the first one completes the start.
  void showImage(QImage image);
  // The source failed: the start ends with `error`, or a started camera stops with it.
  void fail(const QString& error);

 private:
  void _answerStart(std::optional<QString> error);

  int m_startLimitMs;
  QTimer m_startLimit;
  std::function<void(std::optional<QString>)> m_startDone;
  bool m_initialized = false;
  bool m_stopped = false;
  std::optional<QString> m_failure;
  QImage m_image;
};

// The camera kind over Qt Multimedia: the machine's cameras, or the file that kCameraFileVariable names.
class CameraPlugin final : public engine::Camera {
 public:
  explicit CameraPlugin(int startLimitMs = kCameraStartLimitMs);

  void availableCameras(std::function<void(engine::CameraList list)> done) override;
  std::unique_ptr<engine::CameraController> createController(const engine::CameraDescription& camera,
                                                             engine::CameraResolutionPreset preset,
                                                             bool enableAudio) override;

  // The name the file camera is listed under.
  static QString fileCameraName(const QString& path);

 private:
  int m_startLimitMs;
};

// A camera whose start fails with `error` (one asked for that is not there).
std::unique_ptr<FrameCameraController> createFailingCamera(QString error, int startLimitMs);
// The pictures of a video or image file, as a camera.
std::unique_ptr<FrameCameraController> createFileCamera(const QString& path,
                                                        engine::CameraResolutionPreset preset,
                                                        int startLimitMs);
// The machine's cameras and a controller of one of them (none when it is not connected).
engine::CameraList listSystemCameras();
std::unique_ptr<FrameCameraController> createSystemCamera(const QString& name,
                                                          engine::CameraResolutionPreset preset,
                                                          int startLimitMs);

}  // namespace plugins

void RegisterCameraPlugin(engine::PluginRegistrar& registrar);
