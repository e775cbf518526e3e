#pragma once

#include "engine/plugin.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace engine {

// Which way a camera looks: at the user (front), away from them (back), or a camera plugged in.
enum class CameraLensDirection { front, back, external };

struct CameraDescription {
  QString name;
  CameraLensDirection lensDirection = CameraLensDirection::external;

  bool operator==(const CameraDescription&) const = default;
};

// The picture size a camera is opened at; each camera maps a preset to the nearest size it has.
enum class CameraResolutionPreset { low, medium, high, veryHigh, ultraHigh, max };

// The cameras of the machine as the platform lists them, or why it could not list them.
struct CameraList {
  QList<CameraDescription> cameras;
  std::optional<QString> error;
};

// A picture taken: the temporary file it was written to (the taker deletes it), or the error text.
struct CameraPicture {
  QString path;
  std::optional<QString> error;
};

// One opened camera. It holds the device from `initialize` until it is destroyed, which releases it
// (also while it is still starting: the device is then let go as soon as it has started). Calls and
// callbacks run on the UI thread. A picture still being taken when the controller is destroyed is
// answered with an error first; no other callback runs after it is gone.
class CameraController : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~CameraController() override;

  // Starts the camera; `done` gets none once it shows pictures, or the error text.
  virtual void initialize(std::function<void(std::optional<QString> error)> done) = 0;
  virtual bool isInitialized() const = 0;
  // Width over height of the live image; 0 while the camera does not know it.
  virtual double aspectRatio() const = 0;
  // A new widget owned by `parent` that shows the live image, filling it.
  virtual QWidget* createPreview(QWidget* parent) = 0;
  // Takes one picture into a new temporary file.
  virtual void takePicture(std::function<void(CameraPicture picture)> done) = 0;

 signals:
  // The started camera stopped for good (unplugged, taken by another program): `error` says why. It
  // shows no new pictures after it, and a picture asked for is answered with an error.
  void failed(const QString& error);
};

// The camera kind: lists the cameras and opens one.
class Camera : public Plugin {
 public:
  ~Camera() override;
  virtual void availableCameras(std::function<void(CameraList list)> done) = 0;
  // A controller of `camera` at `preset`, recording sound only with `enableAudio`; the camera is
  // started by the controller's `initialize`.
  virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                             CameraResolutionPreset preset,
                                                             bool enableAudio) = 0;
};

}  // namespace engine
