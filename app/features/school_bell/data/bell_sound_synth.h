#pragma once

#include "features/school_bell/data/bell_style.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Every bell, chime, gong and the siren, synthesised from numeric recipes into a mono 16-bit PCM WAV
// file at 22,050 samples per second, once per style and machine. Synthesis is plain arithmetic on the
// calling thread; it runs only when a style's file is missing or shorter than 45 bytes.
class BellSoundSynth {
 public:
  static constexpr int kSampleRate = 22050;
  // A file this long or longer is taken as it is, even when damaged; anything shorter is a bare header.
  static constexpr qint64 kMinimumFileBytes = 45;

  using Buffer = std::vector<double>;

  // One struck-bell sound: where it starts (a sample index), its pitch, how fast it fades (per
  // second), its loudness and how long it sounds. The clang set of partials gives a metallic tone.
  struct Strike {
    int start = 0;
    double frequency = 0;
    double decay = 0;
    double amplitude = 0;
    double seconds = 0;
    bool clang = false;
  };

  // The full path of the style's bell file in the data root, written first (through a temporary file
  // and a rename) when it is missing or shorter than 45 bytes. Throws std::runtime_error when the file
  // cannot be written.
  static QString ensureBellFile(BellStyle style);
  // Where the style's file lives: "school_bell_<name>_v2.wav" in the data root.
  static QString bellFilePath(BellStyle style);
  // The style's finished file: its recipe, mastered and encoded.
  static QByteArray wavFileOf(BellStyle style);
  // The style's recipe before mastering.
  static Buffer recipeOf(BellStyle style);

  // round(seconds x 22050), halves away from zero (0.25 s is sample 5,513).
  static int _samples(double seconds);
  // Adds the strike into the buffer, cut where the buffer ends.
  static void _addStrike(Buffer& buffer, const Strike& strike);
  static Buffer _electricBell(double seconds);
  static Buffer _classicBell();
  static Buffer _metalBell();
  static Buffer _burstRing(int bursts);
  static Buffer _digitalBell();
  static Buffer _softChime();
  static Buffer _assemblyGong();
  static Buffer _lunchChime();
  static Buffer _siren();
  // Soft-clips every sample (tanh of 2.2 x) and scales the peak to 0.98; silence stays as it is.
  static Buffer& _master(Buffer& buffer);
  // The 44-byte header and the samples as little-endian 16-bit integers.
  static QByteArray _wavBytes(const Buffer& buffer);
};
