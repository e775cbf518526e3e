#pragma once

// A microphone a test speaks into, in place of the system's (for tests that link the audio input).
#include "plugins/audio_input/audio_input.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include <optional>

namespace lumora::test {

// English speech as the speaking plugin makes it, at its own sample rate.
struct Speech {
  QByteArray pcm;
  int sampleRate = 0;
};

// A microphone the test speaks into.
class ScriptedInput final : public plugins::AudioInput {
 public:
  using AudioInput::AudioInput;
  std::optional<QString> unavailable() const override { return missing; }
  std::optional<QString> start() override {
    started = !startError;
    return startError;
  }
  void stop() override { started = false; }

  // Plays `speech` through the resampler in pieces of a tenth of a second, then half a second of silence.
  void say(const Speech& speech) {
    QAudioFormat format;
    format.setSampleRate(speech.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    plugins::PcmResampler resampler(format);
    const qsizetype piece = speech.sampleRate / 10 * 2 + 1;  // odd: pieces end inside a sample
    for (qsizetype at = 0; at < speech.pcm.size() && started; at += piece) {
      const QByteArray pcm = resampler.push(speech.pcm.mid(at, piece));
      if (!pcm.isEmpty()) emit samples(pcm);
    }
    const QByteArray silence(kSampleRate, '\0');
    if (started) emit samples(silence);
  }
  // Hands `pcm` on as it is, while started.
  void push(const QByteArray& pcm) {
    if (started) emit samples(pcm);
  }
  void fail(const QString& error) { emit failed(error); }

  bool started = false;
  std::optional<QString> missing;
  std::optional<QString> startError;
};

}  // namespace lumora::test
