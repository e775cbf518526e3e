#pragma once

#include "engine/plugin_registrar.h"
#include "engine/plugins/audio_recording.h"
#include "plugins/audio_input/audio_input.h"

#include <QFile>
#include <QObject>

#include <memory>
#include <optional>

namespace plugins {

// Records the microphone (16 kHz mono 16-bit, as the audio input gives it) into a WAV file: the header
// is written at the start with a length of zero and completed when the recording ends, so a file cut
// off by a crash still opens as audio.
class RecordingPlugin final : public QObject, public engine::AudioRecording {
  Q_OBJECT
 public:
  explicit RecordingPlugin(AudioInputFactory inputs = &createSystemAudioInput);
  ~RecordingPlugin() override;

  std::optional<QString> start(const QString& path, ErrorHandler onError) override;
  std::optional<QString> stop() override;
  void cancel() override;
  bool isRecording() const override { return m_file != nullptr; }

  // The 44-byte header of a 16 kHz mono 16-bit WAV file holding `dataBytes` bytes of samples.
  static QByteArray wavHeader(quint32 dataBytes);

 private:
  AudioInput& _input();
  void _onSamples(const QByteArray& pcm);
  // Completes the header and closes the file; false when that could not be written.
  bool _finish();

  AudioInputFactory m_inputs;
  AudioInput* m_input = nullptr;
  std::unique_ptr<QFile> m_file;
  quint32 m_dataBytes = 0;
  ErrorHandler m_onError;
};

}  // namespace plugins

void RegisterRecordingPlugin(engine::PluginRegistrar& registrar);
