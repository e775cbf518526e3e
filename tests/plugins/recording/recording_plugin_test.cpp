// The audio recorder over a scripted microphone: the WAV file it writes, and how it refuses and ends.
#include "plugins/recording/recording_plugin.h"

#include "support/scripted_input.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <optional>

namespace {

using lumora::test::ScriptedInput;

// WAV numbers are little-endian on any host. Nothing checks the bounds here, so the four bytes
// from `at` on must exist; expectWavHeader makes sure of 44 bytes first.
quint32 le32(const QByteArray& bytes, int at) {
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 le16(const QByteArray& bytes, int at) {
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// A file that cannot be opened reads as empty, which then fails the 44-byte check.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks the 44-byte header of a 16 kHz mono 16-bit WAV file of `dataBytes` bytes of samples.
void expectWavHeader(const QByteArray& file, quint32 dataBytes) {
  ASSERT_GE(file.size(), 44);
  EXPECT_EQ(file.mid(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 3200 bytes of samples give 36 + 3200 = 3236.
  EXPECT_EQ(le32(file, 4), 36 + dataBytes);
  EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(file, 16), 16u);
  EXPECT_EQ(le16(file, 20), 1);  // PCM
  EXPECT_EQ(le16(file, 22), 1);  // mono
  EXPECT_EQ(le32(file, 24), 16000u);
  // Bytes per second: 16000 samples of one channel at 2 bytes each.
  EXPECT_EQ(le32(file, 28), 32000u);
  EXPECT_EQ(le16(file, 32), 2);
  EXPECT_EQ(le16(file, 34), 16);
  EXPECT_EQ(file.mid(36, 4), "data");
  EXPECT_EQ(le32(file, 40), dataBytes);
  EXPECT_EQ(file.size(), 44 + static_cast<qsizetype>(dataBytes));
}

class RecordingTest : public ::testing::Test {
 protected:
  RecordingTest() : recorder([this](QObject* parent) { return mic = new ScriptedInput(parent); }) {}

  QString dir = lumora::test::freshDir("recording");
  // Declared before recorder, so that this null cannot overwrite an input the factory stores while
  // recorder is being constructed.
  ScriptedInput* mic = nullptr;
  plugins::RecordingPlugin recorder;
  QStringList errors;
  // Gathers only failures during a recording; a refused start returns its message instead.
  engine::AudioRecording::ErrorHandler onError = [this](const QString& e) { errors << e; };
};

}  // namespace

TEST_F(RecordingTest, WritesWhatTheMicrophoneGaveAsAWavFile) {
  const QString path = dir + "/take.wav";
  ASSERT_EQ(recorder.start(path, onError), std::nullopt);
  EXPECT_TRUE(recorder.isRecording());
  EXPECT_TRUE(mic->started);
  // Already a whole (empty) WAV file while recording.
  expectWavHeader(readAll(path), 0);
  QByteArray pcm;
  for (int i = 0; i < 3; ++i) {
    // The pieces are 1600, 1601 and 1602 bytes, 4803 together. The file must be exactly 44 + 4803
    // bytes, so no padding byte may follow the odd length.
    const QByteArray piece(1600 + i, static_cast<char>('a' + i));  // the last piece ends inside a sample
    pcm += piece;
    mic->push(piece);
  }
  EXPECT_EQ(recorder.stop(), std::optional<QString>(path));
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_FALSE(mic->started);
  const QByteArray file = readAll(path);
  expectWavHeader(file, static_cast<quint32>(pcm.size()));
  EXPECT_EQ(file.mid(44), pcm);
  // With nothing running, stop() gives nullopt and not the old path again.
  EXPECT_EQ(recorder.stop(), std::nullopt);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecordingTest, RefusesAtOnceWithoutADeviceAWritableFileOrWhileRecording) {
  ScriptedInput* made = nullptr;
  plugins::RecordingPlugin deaf([&](QObject* parent) {
    made = new ScriptedInput(parent);
    made->missing = "No audio input device";
    return made;
  });
  EXPECT_EQ(deaf.start(dir + "/none.wav", onError), std::optional<QString>("No audio input device"));
  EXPECT_FALSE(QFile::exists(dir + "/none.wav"));
  EXPECT_FALSE(deaf.isRecording());

  // The folders in this path do not exist. The refusal must leave the recorder usable, as the next
  // start shows.
  const std::optional<QString> unwritable = recorder.start(dir + "/missing/folder/take.wav", onError);
  ASSERT_TRUE(unwritable);
  EXPECT_TRUE(unwritable->startsWith("The recording file could not be written"));

  ASSERT_EQ(recorder.start(dir + "/one.wav", onError), std::nullopt);
  // The refusal has to come before the second file is created, and the first recording runs on
  // until cancel(), which removes its file where stop() would keep it.
  EXPECT_EQ(recorder.start(dir + "/two.wav", onError),
            std::optional<QString>("A recording is already running"));
  EXPECT_FALSE(QFile::exists(dir + "/two.wav"));
  recorder.cancel();
  EXPECT_FALSE(QFile::exists(dir + "/one.wav"));
  EXPECT_FALSE(recorder.isRecording());

  // A device that does not open leaves no file behind.
  mic->startError = "The audio input device could not be opened";
  EXPECT_EQ(recorder.start(dir + "/three.wav", onError), mic->startError);
  EXPECT_FALSE(QFile::exists(dir + "/three.wav"));
  EXPECT_FALSE(recorder.isRecording());
}

TEST_F(RecordingTest, AFailingDeviceEndsTheRecordingAndKeepsWhatWasHeard) {
  const QString path = dir + "/cut.wav";
  ASSERT_EQ(recorder.start(path, onError), std::nullopt);
  // A tenth of a second: 3200 of 32000 bytes per second.
  mic->push(QByteArray(3200, 'x'));
  // The failure ends the recording by itself: the header is completed to 3200 bytes and the
  // message arrives once, so the stop() below finds nothing left to end.
  mic->fail("The audio input device stopped");
  EXPECT_EQ(errors, QStringList{"The audio input device stopped"});
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.stop(), std::nullopt);
  expectWavHeader(readAll(path), 3200);
}
