#pragma once

// A camera kind for page tests (app tests only: it needs the engine's plugin interfaces). A test
// registers it in a plugin registry that the container's appPluginsProvider is overridden with:
//   auto fake = std::make_unique<lumora::test::FakeCamera>();
//   camera = fake.get();
//   registry.registrarForPlugin("camera").addPlugin(std::move(fake));
// and scripts what the machine has: no camera, cameras with lens directions, a listing or a start that
// fails, a start that completes only when the test says so, a picture of given bytes or a failed one,
// a camera lost while it is shown.
#include "engine/plugins/camera.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QTemporaryFile>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace lumora::test {

class FakeCamera final : public engine::Camera {
 public:
  // What a controller saw and how it ended, kept when the controller is gone.
  struct Opened {
    engine::CameraDescription camera;
    engine::CameraResolutionPreset preset = engine::CameraResolutionPreset::max;
    bool enableAudio = true;
    bool initialised = false;
    bool released = false;
  };

  // The machine: its cameras (none by default), or an error instead of the list.
  QList<engine::CameraDescription> cameras;
  std::optional<QString> listError;
  // Starting: answered at once with `startError` (none: started), or only on finishStart().
  bool startLater = false;
  std::optional<QString> startError;
  // Width over height the camera reports (0: does not know).
  double aspectRatio = 4.0 / 3.0;
  // Each picture is a temporary file holding `pictureBytes`, or the answer is `captureError`; with
  // `captureLater` it comes only on finishCapture().
  QByteArray pictureBytes = QByteArrayLiteral("fake camera picture");
  std::optional<QString> captureError;
  bool captureLater = false;

  // Every controller made, in order (shared, so they outlive the controllers).
  QList<std::shared_ptr<Opened>> opened;
  // The temporary files of the pictures taken.
  QStringList picturePaths;

  // Front and back cameras and an external one, by direction.
  static engine::CameraDescription camera(engine::CameraLensDirection direction, QString name = {}) {
    if (name.isEmpty()) {
      name = direction == engine::CameraLensDirection::front  ? QStringLiteral("Front camera")
             : direction == engine::CameraLensDirection::back ? QStringLiteral("Back camera")
                                                              : QStringLiteral("USB camera");
    }
    return {.name = std::move(name), .lensDirection = direction};
  }

  void availableCameras(std::function<void(engine::CameraList)> done) override {
    ++listings;
    done({.cameras = listError ? QList<engine::CameraDescription>{} : cameras, .error = listError});
  }

  std::unique_ptr<engine::CameraController> createController(const engine::CameraDescription& description,
                                                             engine::CameraResolutionPreset preset,
                                                             bool enableAudio) override {
    auto record = std::make_shared<Opened>();
    record->camera = description;
    record->preset = preset;
    record->enableAudio = enableAudio;
    opened.append(record);
    auto controller = std::make_unique<Controller>(*this, record);
    m_last = controller.get();
    return controller;
  }

  // Completes the start of the last controller (none: it started).
  void finishStart(std::optional<QString> error = std::nullopt) {
    if (m_last) m_last->finishStart(std::move(error));
  }
  // Answers the picture the last controller is taking, as scripted.
  void finishCapture() {
    if (m_last) m_last->answerPicture();
  }
  // The last controller's camera stops while shown (unplugged, say), as a platform reports it.
  void lose(const QString& error) {
    if (m_last) emit m_last->failed(error);
  }
  // Whether the last controller is still starting.
  bool starting() const { return m_last && static_cast<bool>(m_last->m_startDone); }

  int listings = 0;

 private:
  struct Controller final : public engine::CameraController {
    Controller(FakeCamera& owner, std::shared_ptr<Opened> record)
        : m_owner(&owner), m_record(std::move(record)) {}
    ~Controller() override {
      m_record->released = true;
      if (m_pictureDone) answerPicture(QStringLiteral("camera closed"));
      if (m_owner && m_owner->m_last == this) m_owner->m_last = nullptr;
    }

    void initialize(std::function<void(std::optional<QString>)> done) override {
      if (m_owner->startLater) {
        m_startDone = std::move(done);
        return;
      }
      m_startDone = std::move(done);
      finishStart(m_owner->startError);
    }
    bool isInitialized() const override { return m_record->initialised; }
    double aspectRatio() const override { return m_owner->aspectRatio; }
    QWidget* createPreview(QWidget* parent) override {
      auto* preview = new QWidget(parent);
      preview->setObjectName(QStringLiteral("fakeCameraPreview"));
      preview->setAutoFillBackground(true);
      QPalette palette = preview->palette();
      palette.setColor(QPalette::Window, QColor(0x45, 0x5A, 0x64));
      preview->setPalette(palette);
      return preview;
    }
    void takePicture(std::function<void(engine::CameraPicture)> done) override {
      m_pictureDone = std::move(done);
      if (!m_owner->captureLater) answerPicture();
    }

    void finishStart(std::optional<QString> error) {
      if (!m_startDone) return;
      m_record->initialised = !error;
      auto done = std::move(m_startDone);
      m_startDone = nullptr;
      done(std::move(error));
    }
    void answerPicture(std::optional<QString> forcedError = std::nullopt) {
      if (!m_pictureDone) return;
      auto done = std::move(m_pictureDone);
      m_pictureDone = nullptr;
      const std::optional<QString> error = forcedError ? forcedError : m_owner->captureError;
      if (error) {
        done({.path = {}, .error = error});
        return;
      }
      QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("fake-camera-XXXXXX.jpg")));
      file.setAutoRemove(false);
      if (!file.open()) {
        done({.path = {}, .error = QStringLiteral("temporary file not written")});
        return;
      }
      file.write(m_owner->pictureBytes);
      file.close();
      m_owner->picturePaths.append(file.fileName());
      done({.path = file.fileName(), .error = std::nullopt});
    }

    FakeCamera* m_owner;
    std::shared_ptr<Opened> m_record;
    std::function<void(std::optional<QString>)> m_startDone;
    std::function<void(engine::CameraPicture)> m_pictureDone;
  };

  Controller* m_last = nullptr;
};

}  // namespace lumora::test
