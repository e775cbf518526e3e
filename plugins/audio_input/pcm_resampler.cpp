/*
 * Mixes whole frames to mono floats, then reads them at evenly spaced positions between
 * neighbouring samples. Leftover bytes, the last mono sample and the read position carry over from
 * one push to the next, so an instance serves one continuous stream whose chunks must arrive in
 * order.
 */
#include "plugins/audio_input/audio_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plugins {

PcmResampler::PcmResampler(const QAudioFormat& from)
    : m_from(from), m_step(from.sampleRate() > 0 ? from.sampleRate() / double(AudioInput::kSampleRate) : 1.0) {}

// Integer samples are scaled to -1..1, floats pass as they are, and an unlisted format reads as
// silence. memcpy is used because a sample may lie unaligned in the buffer.
float PcmResampler::_sampleAt(const char* frame, int channel) const {
  const int size = m_from.bytesPerSample();
  const char* at = frame + channel * size;
  switch (m_from.sampleFormat()) {
    case QAudioFormat::UInt8: return (static_cast<unsigned char>(*at) - 128) / 128.0F;
    case QAudioFormat::Int16: {
      qint16 v;
      std::memcpy(&v, at, sizeof v);
      return v / 32768.0F;
    }
    case QAudioFormat::Int32: {
      qint32 v;
      std::memcpy(&v, at, sizeof v);
      return static_cast<float>(v / 2147483648.0);
    }
    case QAudioFormat::Float: {
      float v;
      std::memcpy(&v, at, sizeof v);
      return v;
    }
    default: return 0.0F;
  }
}

QByteArray PcmResampler::push(const QByteArray& bytes) {
  const int frameBytes = m_from.bytesPerFrame();
  const int channels = std::max(1, m_from.channelCount());
  if (frameBytes <= 0) return {};
  m_partialFrame += bytes;
  const qsizetype frames = m_partialFrame.size() / frameBytes;

  // The last sample of the previous chunk comes first: interpolation runs across chunk edges.
  std::vector<float> mono;
  mono.reserve(static_cast<size_t>(frames) + 1);
  if (m_hasLast) mono.push_back(m_last);
  for (qsizetype f = 0; f < frames; ++f) {
    const char* frame = m_partialFrame.constData() + f * frameBytes;
    float sum = 0.0F;
    for (int c = 0; c < channels; ++c) sum += _sampleAt(frame, c);
    mono.push_back(sum / channels);
  }
  m_partialFrame.remove(0, frames * frameBytes);
  // A lone sample has no neighbour to interpolate towards, so it waits as the start of the next
  // chunk.
  if (mono.size() < 2) {
    if (!mono.empty()) {
      m_last = mono.back();
      m_hasLast = true;
    }
    return {};
  }

  QByteArray out;
  const double last = static_cast<double>(mono.size() - 1);
  // Positions count input frames from mono[0]. At 48 kHz the step is 3: four first frames give
  // last = 3 and one sample, at 0; position 3 then becomes 0 below, the held sample of the next
  // chunk. Stopping short of last keeps i + 1 in range.
  while (m_position < last) {
    const auto i = static_cast<size_t>(m_position);
    const double t = m_position - static_cast<double>(i);
    const double value = mono[i] * (1.0 - t) + mono[i + 1] * t;
    // Full scale 1.0 rounds to 32768, one more than 16 bits hold.
    const auto sample = static_cast<qint16>(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
    out.append(reinterpret_cast<const char*>(&sample), sizeof sample);
    m_position += m_step;
  }
  m_position -= last;
  m_last = mono.back();
  m_hasLast = true;
  return out;
}

}  // namespace plugins
