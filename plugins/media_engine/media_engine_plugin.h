/*
 * Connects the program's media engine interface to libmpv: the options given at construction are
 * kept and passed to each player created later, which belongs to the caller's parent object.
 */
#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/media_engine.h"
#include "plugins/media_engine/mpv_media_player.h"

namespace plugins {

// Makes libmpv players with the options it was given.
class MpvMediaEngine final : public engine::MediaEngine {
 public:
  explicit MpvMediaEngine(MpvPlayerOptions options = {}) : m_options(std::move(options)) {}
  engine::MediaPlayer* createPlayer(QObject* parent) override { return new MpvMediaPlayer(m_options, parent); }

 private:
  MpvPlayerOptions m_options;
};

}  // namespace plugins

void RegisterMediaEnginePlugin(engine::PluginRegistrar& registrar);
