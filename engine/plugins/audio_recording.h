#pragma once

#include "engine/plugin.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {

// The audio recorder: the default microphone into a 16 kHz mono 16-bit WAV file, one recording at a
// time. Calls and callbacks run on the UI thread.
class AudioRecording : public Plugin {
 public:
  ~AudioRecording() override;

  using ErrorHandler = std::function<void(const QString& error)>;

  // Starts recording into `path` (created or replaced). The error text when nothing can be recorded: no
  // input device, a device that does not open, a file that cannot be written, a recording already
  // running. A failure while recording ends it, keeps what was recorded as a whole file and reports the
  // error to `onError`.
  virtual std::optional<QString> start(const QString& path, ErrorHandler onError) = 0;
  // Ends the recording and gives the finished file's path; none when nothing was being recorded.
  virtual std::optional<QString> stop() = 0;
  // Ends the recording and removes its file.
  virtual void cancel() = 0;
  virtual bool isRecording() const = 0;
};

}  // namespace engine
