#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/media_engine.h"

namespace plugins {

// Video outputs of the libmpv players of the media engine kind.
class MpvMediaVideo final : public engine::MediaVideo {
 public:
  // Null for a player of another engine: it has no picture to give.
  QWidget* createVideoOutput(engine::MediaPlayer& player, QWidget* parent) override;
};

}  // namespace plugins

void RegisterMediaVideoPlugin(engine::PluginRegistrar& registrar);
