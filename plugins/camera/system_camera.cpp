// The machine's cameras through Qt Multimedia: listed with the side they face, opened at the format
// nearest the preset, their frames taken from a video sink. A camera unplugged while it is shown, or
// one the platform stops with an error, ends as a failure of the controller.
#include "plugins/camera/camera_plugin.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <cerrno>
#include <cmath>
#include <tuple>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace plugins {

namespace {

engine::CameraLensDirection directionOf(const QCameraDevice& device) {
  switch (device.position()) {
    case QCameraDevice::FrontFace: return engine::CameraLensDirection::front;
    case QCameraDevice::BackFace: return engine::CameraLensDirection::back;
    case QCameraDevice::UnspecifiedPosition: break;
  }
  return engine::CameraLensDirection::external;
}

// The cameras with the names they are listed under: two of the same make get " (2)", " (3)" after the
// first, so each name picks one camera.
QList<std::pair<QString, QCameraDevice>> namedCameras() {
  QList<std::pair<QString, QCameraDevice>> named;
  QHash<QString, int> seen;
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
    const QString description =
        device.description().isEmpty() ? QStringLiteral("Camera") : device.description();
    const int count = ++seen[description];
    named.append({count == 1 ? description : QStringLiteral("%1 (%2)").arg(description).arg(count), device});
  }
  return named;
}

// Why the device file cannot be opened, found before the platform tries (it reports it less plainly).
std::optional<QString> deviceAccessError(const QByteArray& id) {
#ifdef Q_OS_UNIX
  if (id.startsWith("/dev/")) {
    if (::access(id.constData(), F_OK) != 0) return QStringLiteral("the camera was unplugged");
    if (::access(id.constData(), R_OK | W_OK) != 0 && errno == EACCES)
      return QStringLiteral("permission to use the camera was refused");
  }
#else
  Q_UNUSED(id);
#endif
  return std::nullopt;
}

class SystemCamera final : public FrameCameraController {
 public:
  SystemCamera(QCameraDevice device, engine::CameraResolutionPreset preset, int startLimitMs)
      : FrameCameraController(startLimitMs), m_device(std::move(device)), m_preset(preset) {}
  ~SystemCamera() override { stopSource(); }

 protected:
  std::optional<QString> startSource() override {
    if (std::optional<QString> refused = deviceAccessError(m_device.id())) return refused;
    m_sink = std::make_unique<QVideoSink>();
    m_camera = std::make_unique<QCamera>(m_device);
    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    QList<CameraMode> modes;
    const QList<QCameraFormat> formats = m_device.videoFormats();
    for (const QCameraFormat& format : formats) modes.append({format.resolution(), format.maxFrameRate()});
    if (const int chosen = nearestMode(modes, m_preset); chosen >= 0)
      m_camera->setCameraFormat(formats[chosen]);
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame& frame) { showImage(frame.toImage()); });
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& text) {
      if (error != QCamera::NoError) fail(cameraErrorText(text));
    });
    m_devices = std::make_unique<QMediaDevices>();
    connect(m_devices.get(), &QMediaDevices::videoInputsChanged, this, [this] {
      if (!QMediaDevices::videoInputs().contains(m_device)) fail(QStringLiteral("the camera was unplugged"));
    });
    m_camera->start();
    return std::nullopt;
  }

  void stopSource() override {
    if (m_devices) m_devices->disconnect(this);
    if (m_sink) m_sink->disconnect(this);
    if (m_camera) {
      m_camera->disconnect(this);
      m_camera->stop();
    }
    m_session.reset();
    m_camera.reset();
    m_sink.reset();
    m_devices.reset();
  }

 private:
  QCameraDevice m_device;
  engine::CameraResolutionPreset m_preset;
  std::unique_ptr<QVideoSink> m_sink;
  std::unique_ptr<QCamera> m_camera;
  std::unique_ptr<QMediaCaptureSession> m_session;
  std::unique_ptr<QMediaDevices> m_devices;
};

}  // namespace

int nearestMode(const QList<CameraMode>& modes, engine::CameraResolutionPreset preset) {
  const qint64 wanted = presetHeight(preset);
  // Nearest height first, then the faster frame rate, then the wider picture.
  const auto rank = [wanted](const CameraMode& mode) {
    return std::tuple(std::llabs(wanted - mode.size.height()), -mode.frameRate, -mode.size.width());
  };
  int best = -1;
  for (int i = 0; i < modes.size(); ++i) {
    if (modes[i].size.isEmpty()) continue;
    if (best < 0 || rank(modes[i]) < rank(modes[best])) best = i;
  }
  return best;
}

engine::CameraList listSystemCameras() {
  engine::CameraList list;
  for (const auto& [name, device] : namedCameras())
    list.cameras.append({.name = name, .lensDirection = directionOf(device)});
  return list;
}

std::unique_ptr<FrameCameraController> createSystemCamera(const QString& name,
                                                          engine::CameraResolutionPreset preset,
                                                          int startLimitMs) {
  for (const auto& [listed, device] : namedCameras()) {
    if (listed == name) return std::make_unique<SystemCamera>(device, preset, startLimitMs);
  }
  return nullptr;
}

}  // namespace plugins
