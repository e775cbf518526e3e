/*
 * Hands a libmpv player to a new output widget owned by the given parent; the cast relies on both
 * sides sharing one player meta-object.
 */
#include "plugins/media_video/media_video_plugin.h"

#include "plugins/media_video/mpv_video_output.h"

namespace plugins {

QWidget* MpvMediaVideo::createVideoOutput(engine::MediaPlayer& player, QWidget* parent) {
  auto* mpv = qobject_cast<MpvMediaPlayer*>(&player);
  if (!mpv) return nullptr;
  return new MpvVideoOutput(*mpv, parent);
}

}  // namespace plugins

void RegisterMediaVideoPlugin(engine::PluginRegistrar& registrar) {
  registrar.addPlugin(std::make_unique<plugins::MpvMediaVideo>());
}
