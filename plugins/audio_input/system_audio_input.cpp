// The default microphone through Qt Multimedia.
#include "plugins/audio_input/audio_input.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <memory>

namespace plugins {

namespace {

class SystemAudioInput final : public AudioInput {
 public:
  using AudioInput::AudioInput;
  ~SystemAudioInput() override { stop(); }

  std::optional<QString> unavailable() const override {
    if (QMediaDevices::defaultAudioInput().isNull()) return QStringLiteral("No audio input device");
    return std::nullopt;
  }

  std::optional<QString> start() override {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return QStringLiteral("No audio input device");
    QAudioFormat wanted;
    wanted.setSampleRate(kSampleRate);
    wanted.setChannelCount(1);
    wanted.setSampleFormat(QAudioFormat::Int16);
    const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
    // Also at 16 kHz: a read may end inside a sample, which the resampler keeps for the next one.
    m_resampler = std::make_unique<PcmResampler>(format);
    m_source = new QAudioSource(device, format, this);
    m_stream = m_source->start();
    if (!m_stream || m_source->error() == QAudio::OpenError) {
      stop();
      return QStringLiteral("The audio input device could not be opened");
    }
    connect(m_stream, &QIODevice::readyRead, this, [this] {
      const QByteArray read = m_stream->readAll();
      const QByteArray pcm = m_resampler->push(read);
      if (!pcm.isEmpty()) emit samples(pcm);
    });
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
      if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
        stop();
        emit failed(QStringLiteral("The audio input device stopped"));
      }
    });
    return std::nullopt;
  }

  void stop() override {
    if (m_stream) m_stream->disconnect(this);
    if (m_source) {
      m_source->disconnect(this);
      m_source->stop();
      m_source->deleteLater();
    }
    m_source = nullptr;
    m_stream = nullptr;
    m_resampler.reset();
  }

 private:
  QAudioSource* m_source = nullptr;
  QIODevice* m_stream = nullptr;  // owned by m_source
  std::unique_ptr<PcmResampler> m_resampler;
};

}  // namespace

AudioInput* createSystemAudioInput(QObject* parent) {
  return new SystemAudioInput(parent);
}

}  // namespace plugins

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_audio_input.cpp"
