/*
 * Checks the synthesised bells first as numbers and bytes in memory, then as files on disk. The
 * in-memory tests call the synthesiser's steps or take a whole wave and read it back through the
 * small decoding helpers. The disk tests run on a fixture that points LUMORA_HOME at a folder of
 * their own before a bell file is requested, because the files are kept there. The expected sizes
 * follow from 22050 samples a second, two bytes a sample and a 44-byte header.
 */
#include "features/school_bell/data/bell_sound_synth.h"

#include "support/file_modes.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Wave fields are little-endian, so the bytes are taken from last to first: 0x22 0x56 gives
// 0x5622, which is 22050. The cast to quint8 keeps a byte above 0x7F from being sign-extended over
// the others.
quint32 wavField(const QByteArray& bytes, int offset, int size) {
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
  return value;
}

// The cast to 16 bits restores the sign: the bytes 01 80 read as 0x8001 and become -32767.
qint16 wavSample(const QByteArray& bytes, qsizetype index) {
  return static_cast<qint16>(wavField(bytes, static_cast<int>(44 + 2 * index), 2));
}

int largestSample(const QByteArray& bytes) {
  int largest = 0;
  // Widening to int before abs leaves room for -32768, whose magnitude does not fit in 16 bits. A
  // bare header gives no samples and a result of 0.
  for (qsizetype i = 0; i < (bytes.size() - 44) / 2; ++i) largest = std::max(largest, std::abs(int(wavSample(bytes, i))));
  return largest;
}

class BellSynthFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousHome = qEnvironmentVariable("LUMORA_HOME");
    home = lumora::test::freshDir(QStringLiteral("bell-synth"));
    qputenv("LUMORA_HOME", home.toUtf8());
  }
  void TearDown() override {
    qputenv("LUMORA_HOME", m_previousHome.toUtf8());
    QDir(home).removeRecursively();
  }
  // The file closes when the helper returns, so the bytes are on disk for the call that follows.
  static void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // A file that cannot be opened reads as empty, so a comparison with real content fails instead
  // of passing by accident.
  static QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QString home;

 private:
  QString m_previousHome;
};

}  // namespace

TEST(BellSynth, EveryStyleHasItsLengthAndPeakAfterMastering) {
  // Lengths are seconds times 22050: electric lasts 3 s, so 66150, and doubleRing 2.95 s, so
  // 65047.5 rounded up to 65048.
  const struct {
    BellStyle style;
    qsizetype samples;
  } cases[] = {{BellStyle::electric, 66150},   {BellStyle::classic, 61740},   {BellStyle::metal, 66150},
               {BellStyle::doubleRing, 65048}, {BellStyle::tripleRing, 97020}, {BellStyle::digital, 46305},
               {BellStyle::soft, 66150},       {BellStyle::assembly, 88200},   {BellStyle::lunch, 52920},
               {BellStyle::lastBell, 132300},  {BellStyle::siren, 88200}};
  for (const auto& c : cases) {
    const QString name = bellStyleName(c.style);
    EXPECT_EQ(bellStyleFromName(name), c.style);
    const QByteArray file = BellSoundSynth::wavFileOf(c.style);
    // A wrong size stops the test here, before the samples are scanned.
    ASSERT_EQ(file.size(), 44 + 2 * c.samples) << name.toStdString();
    // 0.98 of full scale, whichever sign the peak has.
    EXPECT_EQ(largestSample(file), 32112) << name.toStdString();
  }
  // Unknown names give no style, and the match is case-sensitive.
  EXPECT_EQ(bellStyleFromName(QStringLiteral("electronic")), std::nullopt);
  EXPECT_EQ(bellStyleFromName(QStringLiteral("Electric")), std::nullopt);
}

TEST(BellSynth, TheElectricFileIsAMono16BitWave) {
  const QByteArray file = BellSoundSynth::wavFileOf(BellStyle::electric);
  ASSERT_EQ(file.size(), 132344);
  EXPECT_EQ(file.left(4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 132344 - 8 = 132336.
  EXPECT_EQ(wavField(file, 4, 4), 132336u);
  EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(wavField(file, 16, 4), 16u);
  EXPECT_EQ(wavField(file, 20, 2), 1u);
  EXPECT_EQ(wavField(file, 22, 2), 1u);
  EXPECT_EQ(wavField(file, 24, 4), 22050u);
  // Bytes per second: 22050 samples of 2 bytes on one channel.
  EXPECT_EQ(wavField(file, 28, 4), 44100u);
  EXPECT_EQ(wavField(file, 32, 2), 2u);
  EXPECT_EQ(wavField(file, 34, 2), 16u);
  EXPECT_EQ(file.mid(36, 4), "data");
  EXPECT_EQ(wavField(file, 40, 4), 132300u);
  EXPECT_EQ(BellSoundSynth::wavFileOf(BellStyle::lastBell).size(), 264644);
}

// 0.25 s is 5512.5 samples and becomes 5513, while 2.8 s is exactly 61740.
TEST(BellSynth, SecondsBecomeSamplesWithHalvesAwayFromZero) {
  const struct {
    double seconds;
    int samples;
  } cases[] = {{2.8, 61740}, {0.25, 5513}, {1.45, 31973}, {2.9, 63945}, {0.45, 9923}, {0.7, 15435}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(BellSoundSynth::_samples(c.seconds), c.samples) << c.seconds;
}

TEST(BellSynth, TheDigitalBellIsSilentAfterItsThirdTone) {
  const QByteArray file = BellSoundSynth::wavFileOf(BellStyle::digital);
  const qsizetype samples = (file.size() - 44) / 2;
  ASSERT_EQ(samples, 46305);
  bool soundBefore = false;
  // The third tone starts at 1.4 s, sample 30870, and lasts 0.45 s or 9923 samples, so it ends at
  // 40793. Requiring sound here keeps an entirely silent file from passing the checks below.
  for (qsizetype i = 30870; i < 40793; ++i) soundBefore = soundBefore || wavSample(file, i) != 0;
  EXPECT_TRUE(soundBefore);
  qsizetype loud = 0;
  for (qsizetype i = 40793; i < samples; ++i) loud += wavSample(file, i) != 0;
  EXPECT_EQ(loud, 0);
  // Between the tones there is silence too: each ends 0.25 s before the next begins.
  for (qsizetype i = 9923; i < 15435; ++i) loud += wavSample(file, i) != 0;
  EXPECT_EQ(loud, 0);
}

TEST(BellSynth, AStrikePastTheEndIsCutThere) {
  BellSoundSynth::Buffer buffer(10, 0.0);
  // One second is far more than the 5 samples left, so the strike has to stop at the buffer's end.
  BellSoundSynth::_addStrike(buffer, {.start = 5, .frequency = 1000, .decay = 1, .amplitude = 1, .seconds = 1.0});
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(buffer[i], 0.0) << i;  // sin(0) at the strike's own start
  for (int i = 6; i < 10; ++i) EXPECT_NE(buffer[i], 0.0) << i;
  BellSoundSynth::Buffer untouched(10, 0.0);
  // A start equal to the buffer's size leaves no room at all, and nothing may be written.
  BellSoundSynth::_addStrike(untouched, {.start = 10, .frequency = 1000, .decay = 1, .amplitude = 1, .seconds = 1.0});
  EXPECT_EQ(untouched, BellSoundSynth::Buffer(10, 0.0));
}

TEST(BellSynth, SilenceIsNotScaledAndEncodesAsZeros) {
  BellSoundSynth::Buffer quiet = {0.0, 1e-7, -1e-7, 0.0};
  // Scaling this peak of 1e-7 up to 0.98 would turn near-silence into full volume, so mastering
  // has to leave it alone.
  BellSoundSynth::_master(quiet);
  EXPECT_LT(std::abs(quiet[1]), 1e-6);
  const QByteArray file = BellSoundSynth::_wavBytes(quiet);
  ASSERT_EQ(file.size(), 52);
  EXPECT_EQ(file.mid(44), QByteArray(8, '\0'));
  // Loud samples are clamped before encoding; halves of a step round away from zero.
  const QByteArray loud = BellSoundSynth::_wavBytes({1.5, -1.5, 0.5 / 32767, -0.5 / 32767});
  EXPECT_EQ(wavSample(loud, 0), 32767);
  // The clamp is symmetric, so the lowest value is -32767 and not -32768.
  EXPECT_EQ(wavSample(loud, 1), -32767);
  EXPECT_EQ(wavSample(loud, 2), 1);
  EXPECT_EQ(wavSample(loud, 3), -1);
}

TEST_F(BellSynthFiles, AFileIsWrittenOnceAndAShortOneAgain) {
  const QString path = BellSoundSynth::ensureBellFile(BellStyle::electric);
  EXPECT_EQ(path, QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("school_bell_electric_v2.wav"))));
  EXPECT_EQ(readBytes(path), BellSoundSynth::wavFileOf(BellStyle::electric));
  // Only the owner may read or write the file.
  EXPECT_EQ(lumora::test::modeOf(path), 0600);
  EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList{QStringLiteral("school_bell_electric_v2.wav")})
      << "no temporary file is left";

  // 45 bytes or more is taken as it is; 44 is a bare header and is made again.
  const struct {
    int size;
    bool synthesisedAgain;
  } cases[] = {{45, false}, {200, false}, {44, true}, {0, true}};
  for (const auto& c : cases) {
    // The filler is no valid wave, so a stub that survives shows that length alone decides.
    const QByteArray stub(c.size, 'x');
    writeBytes(path, stub);
    EXPECT_EQ(BellSoundSynth::ensureBellFile(BellStyle::electric), path);
    EXPECT_EQ(readBytes(path) == stub, !c.synthesisedAgain) << c.size;
    EXPECT_EQ(readBytes(path).size(), c.synthesisedAgain ? 132344 : c.size) << c.size;
  }
  // Other files of the folder are neither read nor removed.
  writeBytes(home + QStringLiteral("/school_bell_electric_v1.wav"), "old");
  BellSoundSynth::ensureBellFile(BellStyle::digital);
  EXPECT_EQ(readBytes(home + QStringLiteral("/school_bell_electric_v1.wav")), "old");
}

TEST_F(BellSynthFiles, AFileThatCannotBeWrittenFails) {
  // A folder where the file should be: nothing can be renamed onto it.
  ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("school_bell_siren_v2.wav")));
  // The failure has to reach the caller as an exception, not as a path to a file that does not
  // exist.
  EXPECT_THROW(BellSoundSynth::ensureBellFile(BellStyle::siren), std::runtime_error);
}
