#include "plugins/volume_control/volume_control_plugin.h"

#include <algorithm>
#include <cmath>

namespace plugins {

VolumeControlPlugin::VolumeControlPlugin(std::unique_ptr<SystemVolume> system)
    : m_system(std::move(system)) {}

double VolumeControlPlugin::volume() const {
  if (m_system) {
    if (auto level = m_system->get()) return *level;
  }
  return m_appVolume;
}

void VolumeControlPlugin::setVolume(double volume) {
  const double level = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
  const double before = this->volume();
  // The app's own level follows too, so players stay right if the server goes away.
  m_appVolume = level;
  if (m_system) m_system->set(level);
  if (std::abs(this->volume() - before) > 1e-9) emit volumeChanged(this->volume());
}

}  // namespace plugins

void RegisterVolumeControlPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::VolumeControlPlugin>(plugins::ConnectSoundServerVolume()));
}

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_volume_control_plugin.cpp"
