#pragma once

#include <QtGlobal>

namespace engine {

// Makes Qt Multimedia use its FFmpeg backend unless QT_MEDIA_BACKEND says otherwise. Qt Multimedia
// fixes its backend at its first use in the process, by whichever of its users comes first, so every
// one of them (the host's module preparations, the camera plugin) calls this before that use. The
// FFmpeg backend decodes files and reads V4L2 cameras by itself; the GStreamer one needs plugin
// packages a school PC rarely has, and crashes without them.
inline void useFfmpegMediaBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

}  // namespace engine
