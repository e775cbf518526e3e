// The default sound device through Qt Multimedia.
#include "plugins/language_tts/language_tts_plugin.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace plugins {

namespace {

class SystemSpeechOutput final : public SpeechOutput {
 public:
  using SpeechOutput::SpeechOutput;

  std::optional<QString> unavailable() const override {
    if (QMediaDevices::defaultAudioOutput().isNull()) return QStringLiteral("No sound output device");
    return std::nullopt;
  }

  std::optional<QString> play(const QByteArray& pcm, int sampleRate) override {
    // Ends any earlier playback first, since the pointers to its sink and buffer are overwritten
    // below.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return QStringLiteral("No sound output device");
    QAudioFormat format;
    // The format has to match the samples: at 22050 Hz, one second of 16-bit mono is 44100 bytes.
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return QStringLiteral("The sound device cannot play speech");
    // The sink pulls from this buffer while it plays, so it must stay open until _release().
    m_buffer = new QBuffer(this);
    m_buffer->setData(pcm);
    m_buffer->open(QIODevice::ReadOnly);
    m_sink = new QAudioSink(device, format, this);
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
      if (!m_sink || state != QAudio::IdleState) return;
      // Running out of data is how a normal end looks, so an underrun counts as finished. The
      // error is read before _release() clears m_sink.
      const bool broken = m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError;
      _release();
      if (broken) {
        emit failed(QStringLiteral("The sound device stopped"));
      } else {
        emit finished();
      }
    });
    m_sink->start(m_buffer);
    if (m_sink->error() == QAudio::OpenError) {
      _release();
      return QStringLiteral("The sound device could not be opened");
    }
    return std::nullopt;
  }

  void stop() override { _release(); }

 private:
  void _release() {
    if (m_sink) {
      // Disconnecting comes before stop(), so the state change that stopping causes reports
      // neither finished nor failed.
      m_sink->disconnect(this);
      m_sink->stop();
      // Deletion is deferred because _release() also runs inside the sink's own stateChanged
      // signal.
      m_sink->deleteLater();
      m_sink = nullptr;
    }
    if (m_buffer) {
      m_buffer->deleteLater();
      m_buffer = nullptr;
    }
  }

  QAudioSink* m_sink = nullptr;
  QBuffer* m_buffer = nullptr;
};

}  // namespace

SpeechOutput* createSystemSpeechOutput(QObject* parent) {
  return new SystemSpeechOutput(parent);
}

}  // namespace plugins
