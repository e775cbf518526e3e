#pragma once

// What the screen tests that play real video under Xvfb share (app tests whose folder links the media
// engine and video output plugins: see a links.cmake of an xvfb folder).
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "plugins/media_engine/media_engine_plugin.h"
#include "plugins/media_video/media_video_plugin.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <memory>

namespace lumora::test {

// A clip of `seconds` (2: the pictures pause it after 0.3 s, so it never reaches its end) at 640x360
// of an ffmpeg test pattern ("testsrc2", "smptebars") at `path`, with a tone when `withSound`; empty
// when ffmpeg is missing or fails.
inline QString makeScreenClip(const QString& path, const QString& pattern, double seconds = 2,
                              bool withSound = false) {
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (ffmpeg.isEmpty()) return {};
  const QString duration = QString::number(seconds);
  QStringList args{"-loglevel",
                   "error",
                   "-y",
                   "-f",
                   "lavfi",
                   "-i",
                   pattern + "=duration=" + duration + ":size=640x360:rate=25"};
  if (withSound)
    args << QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=" + duration, "-shortest"};
  // x264's fastest preset: a third of the encoding time, and the tests look at the pictures, not the codec.
  args << QStringList{"-pix_fmt", "yuv420p", "-preset", "ultrafast", path};
  QProcess p;
  p.start(ffmpeg, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return path;
}

// Registers libmpv drawing into its OpenGL output (audio to nowhere) and the video output plugin.
inline void registerScreenVideoPlugins(engine::PluginRegistry& registry) {
  registry.registrarForPlugin("media_engine")
      .addPlugin(std::make_unique<plugins::MpvMediaEngine>(
          plugins::MpvPlayerOptions{.videoOutput = "libmpv", .audioOutput = "null"}));
  registry.registrarForPlugin("media_video").addPlugin(std::make_unique<plugins::MpvMediaVideo>());
}

}  // namespace lumora::test
