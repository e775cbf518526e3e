#pragma once

#include "engine/plugin.h"

#include <QObject>

namespace engine {

// The output volume, 0.0 to 1.0: the system's when the platform lets us set it,
// else the application's own, which the players apply to what they play.
class VolumeControl : public QObject, public Plugin {
  Q_OBJECT
 public:
  ~VolumeControl() override;
  virtual double volume() const = 0;
  // Values outside 0.0 to 1.0 are clamped.
  virtual void setVolume(double volume) = 0;
  virtual bool controlsSystemVolume() const = 0;

 signals:
  void volumeChanged(double volume);
};

}  // namespace engine
