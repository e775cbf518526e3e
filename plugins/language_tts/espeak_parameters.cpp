/*
 * Maps the three values linearly and limits only the pitch: rate 0.5 gives 140 words per minute,
 * volume 1.2 gives 120.
 */
#include "plugins/language_tts/espeak_parameters.h"

#include <algorithm>
#include <cmath>

namespace plugins {

EspeakParameters espeakParametersFor(double rate, double pitch, double volume) {
  // std::lround rounds halves away from zero.
  return {.wordsPerMinute = static_cast<int>(std::lround(80.0 + 120.0 * rate)),
          .pitch = std::clamp(static_cast<int>(std::lround(50.0 * pitch)), 0, 100),
          .volume = static_cast<int>(std::lround(100.0 * volume))};
}

}  // namespace plugins
