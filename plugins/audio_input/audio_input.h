#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace plugins {

// What the recogniser hears: 16 kHz mono 16-bit samples, delivered while started.
class AudioInput : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  static constexpr int kSampleRate = 16000;

  // Why nothing can be heard here (no input device), else nothing.
  virtual std::optional<QString> unavailable() const = 0;
  // Starts delivering `samples`; an error text when the device does not open.
  virtual std::optional<QString> start() = 0;
  virtual void stop() = 0;

 signals:
  void samples(const QByteArray& pcm16kMono);
  void failed(const QString& error);
};

using AudioInputFactory = std::function<AudioInput*(QObject* parent)>;

// The system's default microphone through Qt Multimedia, resampled when it cannot give 16 kHz mono.
AudioInput* createSystemAudioInput(QObject* parent);

// Turns a stream of samples in `from` (any rate, channels and sample format) into 16 kHz mono 16-bit
// samples: channels are averaged, the rate changed by linear interpolation. Chunks may end anywhere,
// even inside a frame.
class PcmResampler {
 public:
  explicit PcmResampler(const QAudioFormat& from);
  QByteArray push(const QByteArray& bytes);

 private:
  float _sampleAt(const char* frame, int channel) const;

  QAudioFormat m_from;
  double m_step = 1.0;
  double m_position = 0.0;
  bool m_hasLast = false;
  float m_last = 0.0F;
  QByteArray m_partialFrame;
};

}  // namespace plugins
