#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/volume_control.h"

#include <memory>
#include <optional>

namespace plugins {

// The system's output volume, 0.0 to 1.0.
class SystemVolume {
 public:
  virtual ~SystemVolume() = default;
  virtual std::optional<double> get() = 0;
  virtual bool set(double volume) = 0;
};

// The default output of a running PulseAudio or PipeWire sound server; null
// when none is running for this user.
std::unique_ptr<SystemVolume> ConnectSoundServerVolume();

// The system volume where a sound server lets us set it, else the application's
// own volume, which the players apply.
class VolumeControlPlugin final : public engine::VolumeControl {
  Q_OBJECT
 public:
  explicit VolumeControlPlugin(std::unique_ptr<SystemVolume> system);

  double volume() const override;
  void setVolume(double volume) override;
  bool controlsSystemVolume() const override { return m_system != nullptr; }

 private:
  std::unique_ptr<SystemVolume> m_system;
  double m_appVolume = 1.0;
};

}  // namespace plugins

void RegisterVolumeControlPlugin(engine::PluginRegistrar& registrar);
