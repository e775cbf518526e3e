/*
 * Builds each bell sound by calculation and keeps it on disk as a WAV file. ensureBellFile is the
 * way in for playback: it returns a long enough existing file, otherwise it writes what wavFileOf
 * makes. That runs recipeOf for the raw samples, _master to bring them into range and _wavBytes to
 * encode them, in this order. A recipe sizes a zeroed buffer first and then fills it, so
 * overlapping strikes may sum past 1.0 until _master has run. Nothing is kept in memory between
 * calls.
 */
#include "features/school_bell/data/bell_sound_synth.h"

#include "kit/format.h"
#include "kit/paths.h"
#include "kit/private_files.h"
#include "kit/vector_state.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace {

constexpr double kBellTwoPi = 2.0 * std::numbers::pi;

struct Partial {
  // Multiplies the strike's frequency and also speeds up the partial's own fade, so higher
  // partials die away sooner.
  double ratio;
  double gain;
};

// The gains add up to 1.9 here and to 2.6 in the clang set, so nothing at this stage holds a
// strike within 1.0.
constexpr Partial kPlainPartials[] = {{1.0, 1.0}, {2.76, 0.55}, {5.4, 0.25}, {8.93, 0.1}};
constexpr Partial kClangPartials[] = {{1.0, 1.0}, {1.51, 0.6}, {2.76, 0.5}, {4.07, 0.3}, {5.4, 0.2}};

// The strike of the electric bell's hammer: 16 of them a second.
BellSoundSynth::Strike hammerStrike(int start) {
  // It sounds for 0.25 s while the next one follows after 0.0625 s, so about four overlap at a
  // time.
  return {.start = start, .frequency = 1568, .decay = 14, .amplitude = 0.9, .seconds = 0.25};
}

// Lowest byte first: 44,100 in four bytes becomes 44 AC 00 00 in hex.
void appendLe(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

int BellSoundSynth::_samples(double seconds) {
  return static_cast<int>(kit::roundToInt(seconds * kSampleRate));
}

void BellSoundSynth::_addStrike(Buffer& buffer, const Strike& strike) {
  const int n = _samples(strike.seconds);
  const auto size = static_cast<qint64>(buffer.size());
  const auto* begin = strike.clang ? std::begin(kClangPartials) : std::begin(kPlainPartials);
  const auto* end = strike.clang ? std::end(kClangPartials) : std::end(kPlainPartials);
  for (int i = 0; i < n; ++i) {
    const qint64 at = static_cast<qint64>(strike.start) + i;
    if (at >= size) break;
    const double t = static_cast<double>(i) / kSampleRate;
    double sum = 0;
    for (const auto* p = begin; p != end; ++p) {
      // This fade comes on top of the strike's own, so a partial falls at decay x (1 + 0.55 x
      // ratio) per second: for the hammer 21.7 at ratio 1 and 82.8 at ratio 8.93. The sines are
      // zero at t = 0, so a strike enters without a jump.
      sum += p->gain * std::exp(-0.55 * strike.decay * p->ratio * t) *
             std::sin(kBellTwoPi * strike.frequency * p->ratio * t);
    }
    // Added, not assigned: earlier strikes that still ring at this index stay in the mix.
    buffer[static_cast<std::size_t>(at)] += strike.amplitude * std::exp(-strike.decay * t) * sum;
  }
}

BellSoundSynth::Buffer BellSoundSynth::_electricBell(double seconds) {
  // For 3 s this is 66,150 samples and 48 strikes; the last starts at sample 64,772 and is cut at
  // the buffer's end.
  Buffer buffer(static_cast<std::size_t>(_samples(seconds)), 0.0);
  const auto strikes = kit::roundToInt(16 * seconds);
  for (qint64 k = 0; k < strikes; ++k) {
    // Each start is rounded from k itself, so the error does not build up: strike 8 falls on
    // 11,025, where steps of a rounded 1,378 would give 11,024.
    _addStrike(buffer, hammerStrike(static_cast<int>(kit::roundToInt(k * kSampleRate / 16.0))));
  }
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_classicBell() {
  Buffer buffer(static_cast<std::size_t>(_samples(2.8)), 0.0);
  for (int k = 0; k < 8; ++k) {
    // The last strike starts at 1.75 s and ends at 2.65 s, inside the 2.8 s buffer.
    _addStrike(buffer, {.start = _samples(k * 0.25), .frequency = 1100, .decay = 6, .amplitude = 0.75, .seconds = 0.9});
  }
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_metalBell() {
  Buffer buffer(static_cast<std::size_t>(_samples(3.0)), 0.0);
  for (int k = 0; k < 5; ++k) {
    // The last strike starts at 2.0 s and would ring until 3.4 s; the 3.0 s buffer cuts it.
    _addStrike(buffer, {.start = _samples(k * 0.5),
                        .frequency = 520,
                        .decay = 4,
                        .amplitude = 0.85,
                        .seconds = 1.4,
                        .clang = true});
  }
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_burstRing(int bursts) {
  // One second for each burst, 0.45 s between bursts and 0.5 s for the last strikes to fade: 2.95
  // s for two bursts, 4.4 s for three.
  Buffer buffer(static_cast<std::size_t>(_samples(bursts + (bursts - 1) * 0.45 + 0.5)), 0.0);
  for (int k = 0; k < bursts; ++k) {
    const int burstStart = _samples(k * 1.45);
    for (int j = 0; j < 16; ++j) {
      _addStrike(buffer, hammerStrike(burstStart + static_cast<int>(kit::roundToInt(j * kSampleRate / 16.0))));
    }
  }
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_digitalBell() {
  Buffer buffer(static_cast<std::size_t>(_samples(2.1)), 0.0);
  const int length = _samples(0.45);
  const auto size = static_cast<qint64>(buffer.size());
  for (double startSeconds : {0.0, 0.7, 1.4}) {
    const int start = _samples(startSeconds);
    for (int j = 0; j < length; ++j) {
      const qint64 at = static_cast<qint64>(start) + j;
      if (at >= size) break;
      const double t = static_cast<double>(j) / kSampleRate;
      // A 10 ms linear rise and a 50 ms linear fall.
      const double envelope = std::min({1.0, j / 220.5, (length - j) / 1102.5});
      // The second sine swings the loudness by a fifth six times a second, so the full tone moves
      // between 0.64 and 0.96.
      buffer[static_cast<std::size_t>(at)] +=
          envelope * 0.8 * std::sin(kBellTwoPi * 987.77 * t) * (1 + 0.2 * std::sin(kBellTwoPi * 6 * t));
    }
  }
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_softChime() {
  Buffer buffer(static_cast<std::size_t>(_samples(3.0)), 0.0);
  _addStrike(buffer, {.start = 0, .frequency = 660, .decay = 1.6, .amplitude = 0.8, .seconds = 3.0});
  _addStrike(buffer, {.start = _samples(0.9), .frequency = 880, .decay = 1.6, .amplitude = 0.5, .seconds = 2.0});
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_assemblyGong() {
  Buffer buffer(static_cast<std::size_t>(_samples(4.0)), 0.0);
  _addStrike(buffer, {.start = 0, .frequency = 220, .decay = 1.1, .amplitude = 1.0, .seconds = 4.0, .clang = true});
  // Starts at sample 39,690 and lasts 48,510, which ends exactly at the buffer's 88,200.
  _addStrike(buffer,
             {.start = _samples(1.8), .frequency = 220, .decay = 1.1, .amplitude = 0.7, .seconds = 2.2, .clang = true});
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_lunchChime() {
  Buffer buffer(static_cast<std::size_t>(_samples(2.4)), 0.0);
  _addStrike(buffer, {.start = 0, .frequency = 659.25, .decay = 2.2, .amplitude = 0.8, .seconds = 1.4});
  _addStrike(buffer, {.start = _samples(0.5), .frequency = 880, .decay = 2.0, .amplitude = 0.85, .seconds = 1.8});
  return buffer;
}

BellSoundSynth::Buffer BellSoundSynth::_siren() {
  Buffer buffer(static_cast<std::size_t>(_samples(4.0)), 0.0);
  double phase = 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // 600 Hz up to 1200 Hz and back every 2 s.
    const double frequency = 600 + 600 * (0.5 - 0.5 * std::cos(kBellTwoPi * t / 2));
    // The phase is summed step by step because the pitch changes: sin(2 pi x frequency x t) with a
    // moving frequency would sweep through the wrong pitches.
    phase += kBellTwoPi * frequency / kSampleRate;
    buffer[i] = 0.9 * (std::sin(phase) + 0.3 * std::sin(3 * phase));
  }
  return buffer;
}

BellSoundSynth::Buffer& BellSoundSynth::_master(Buffer& buffer) {
  double peak = 0;
  for (double& x : buffer) {
    // (e - 1) / (e + 1) with e = exp(4.4 x) equals tanh(2.2 x): 0.1 becomes about 0.22 and 1.0
    // about 0.976, so quiet parts gain more than loud ones.
    const double e = std::exp(4.4 * x);
    x = (e - 1) / (e + 1);
    peak = std::max(peak, std::abs(x));
  }
  // Without this floor a silent buffer would divide by zero.
  if (peak >= 0.000001) {
    const double gain = 0.98 / peak;
    for (double& x : buffer) x *= gain;
  }
  return buffer;
}

QByteArray BellSoundSynth::_wavBytes(const Buffer& buffer) {
  const auto samples = static_cast<quint32>(buffer.size());
  QByteArray out;
  out.reserve(static_cast<qsizetype>(44 + 2 * static_cast<qint64>(samples)));
  out.append("RIFF", 4);
  // The RIFF size leaves out the first eight bytes of the file: 66,150 samples give 132,336 in a
  // file of 132,344 bytes.
  appendLe(out, 36 + 2 * samples, 4);
  out.append("WAVE", 4);
  out.append("fmt ", 4);
  appendLe(out, 16, 4);
  appendLe(out, 1, 2);  // PCM
  appendLe(out, 1, 2);  // one channel
  appendLe(out, kSampleRate, 4);
  // Bytes per second, then bytes per sample, then bits per sample; all three follow from one
  // 16-bit channel and must change together.
  appendLe(out, kSampleRate * 2, 4);
  appendLe(out, 2, 2);
  appendLe(out, 16, 2);
  out.append("data", 4);
  appendLe(out, 2 * samples, 4);
  for (double x : buffer) {
    // A mastered peak of 0.98 becomes 32,112. The clamp matters for a buffer that skipped _master:
    // a larger value would wrap round when cut to 16 bits.
    const qint64 value = kit::roundToInt(std::clamp(x, -1.0, 1.0) * 32767);
    appendLe(out, static_cast<quint16>(value), 2);  // the low 16 bits, two's complement
  }
  return out;
}

BellSoundSynth::Buffer BellSoundSynth::recipeOf(BellStyle style) {
  // Plain double arithmetic: at full speed only with the vector registers' upper halves clean.
  kit::clearUpperVectorState();
  switch (style) {
    case BellStyle::electric: return _electricBell(3.0);
    case BellStyle::classic: return _classicBell();
    case BellStyle::metal: return _metalBell();
    case BellStyle::doubleRing: return _burstRing(2);
    case BellStyle::tripleRing: return _burstRing(3);
    case BellStyle::digital: return _digitalBell();
    case BellStyle::soft: return _softChime();
    case BellStyle::assembly: return _assemblyGong();
    case BellStyle::lunch: return _lunchChime();
    case BellStyle::lastBell: return _electricBell(6.0);
    case BellStyle::siren: return _siren();
  }
  // Reached by a value outside the enum, which then rings as the electric bell.
  return _electricBell(3.0);
}

QByteArray BellSoundSynth::wavFileOf(BellStyle style) {
  // _master changes the samples in place and returns the same buffer, so it needs a named one.
  Buffer buffer = recipeOf(style);
  return _wavBytes(_master(buffer));
}

QString BellSoundSynth::bellFilePath(BellStyle style) {
  // ensureBellFile takes an existing file without comparing its sound, so a changed recipe reaches
  // a machine that already has the file only under a new name.
  const QString name = QStringLiteral("school_bell_") + bellStyleName(style) + QStringLiteral("_v2.wav");
  return QDir::toNativeSeparators(QDir(kit::dataRoot()).filePath(name));
}

QString BellSoundSynth::ensureBellFile(BellStyle style) {
  QString path = bellFilePath(style);
  const QFileInfo existing(path);
  if (existing.isFile() && existing.size() >= kMinimumFileBytes) return path;
  if (const std::optional<QString> error = kit::privatefiles::writePrivateFile(path, wavFileOf(style))) {
    throw std::runtime_error(("bell file not written: " + *error).toStdString());
  }
  return path;
}
