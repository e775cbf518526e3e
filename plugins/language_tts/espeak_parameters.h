#pragma once

namespace plugins {

// The engine's settings in espeak-ng's own units.
struct EspeakParameters {
  int wordsPerMinute = 0;
  int pitch = 0;   // 0 to 100, 50 is the voice's own
  int volume = 0;  // 100 is full
  bool operator==(const EspeakParameters&) const = default;
};

// The callers' scale to espeak-ng's, halves rounded away from zero:
//   words per minute = 80 + 120 x rate   (0.45 -> 134, 0.85 -> 182; espeak's slowest is 80)
//   pitch            = 50 x pitch, limited to 0..100   (1.0 -> 50)
//   volume           = 100 x volume
EspeakParameters espeakParametersFor(double rate, double pitch, double volume);

}  // namespace plugins
