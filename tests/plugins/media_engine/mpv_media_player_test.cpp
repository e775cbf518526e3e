// The libmpv player with null outputs, playing clips made here with ffmpeg.
#include "plugins/media_engine/media_engine_plugin.h"

#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstring>

namespace {

using lumora::test::spinUntil;

// A clip of `seconds` with picture and sound, or an empty path when ffmpeg is missing or fails.
QString makeClip(const QString& dir, const QString& name, double seconds) {
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (ffmpeg.isEmpty()) return {};
  const QString path = QDir(dir).filePath(name);
  const QString d = QString::number(seconds);
  QProcess p;
  p.start(ffmpeg, {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=" + d + ":size=160x120:rate=10",
                   "-f", "lavfi", "-i", "sine=frequency=440:duration=" + d, "-shortest", "-pix_fmt", "yuv420p", path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return path;
}

class MpvMediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    if (qEnvironmentVariableIsSet("LUMORA_EXPECT_HINDI_LOCALE")) {
      // Each player starts under the environment's locale (an earlier one set "C"); the run proves
      // nothing unless that is the Hindi one.
      const char* numeric = std::setlocale(LC_NUMERIC, "");
      ASSERT_NE(numeric, nullptr);
      ASSERT_NE(std::strstr(numeric, "hi_IN"), nullptr) << numeric << ": make the hi_IN.UTF-8 locale";
    }
    m_player = std::make_unique<plugins::MpvMediaPlayer>(
        plugins::MpvPlayerOptions{.videoOutput = "null", .audioOutput = "null", .untimed = true}, nullptr);
    ASSERT_EQ(m_player->startError(), std::nullopt);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<plugins::MpvMediaPlayer> m_player;
};

TEST_F(MpvMediaPlayerTest, PlaysTwoClipsToTheEndOfTheSecond) {
  const QString first = makeClip(m_dir.path(), "1.mp4", 1.0);
  const QString second = makeClip(m_dir.path(), "2.mp4", 1.5);
  ASSERT_FALSE(first.isEmpty()) << "ffmpeg could not make the clips";
  ASSERT_FALSE(second.isEmpty());

  int completions = 0;
  QList<bool> playing;
  QObject::connect(m_player.get(), &engine::MediaPlayer::completedChanged, [&](bool done) {
    if (done) ++completions;
  });
  QObject::connect(m_player.get(), &engine::MediaPlayer::playingChanged, [&](bool p) { playing.append(p); });
  ASSERT_EQ(m_player->open(first, true), std::nullopt);
  m_player->setVolume(100);
  ASSERT_TRUE(spinUntil([&] { return completions == 1; }, 20000));
  EXPECT_TRUE(m_player->completed());
  EXPECT_FALSE(m_player->playing());
  EXPECT_GT(m_player->duration(), 0.5);

  ASSERT_EQ(m_player->open(second, true), std::nullopt);
  EXPECT_FALSE(m_player->completed());
  ASSERT_EQ(m_player->setRate(1.5), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return completions == 2; }, 20000));
  EXPECT_EQ(m_player->path(), second);
  EXPECT_TRUE(playing.contains(true));
  EXPECT_EQ(playing.last(), false);
}

TEST_F(MpvMediaPlayerTest, OpensPausedAndSeeksOnceTheFileIsOpen) {
  const QString clip = makeClip(m_dir.path(), "c.mp4", 3.0);
  ASSERT_FALSE(clip.isEmpty());
  ASSERT_EQ(m_player->open(clip, false), std::nullopt);
  ASSERT_EQ(m_player->seek(2.0), std::nullopt);
  EXPECT_EQ(m_player->position(), 2.0);
  ASSERT_TRUE(spinUntil([&] { return m_player->duration() > 0; }, 20000));
  lumora::test::drainEvents(20);
  EXPECT_FALSE(m_player->playing());
  EXPECT_NEAR(m_player->position(), 2.0, 0.2);
  ASSERT_TRUE(spinUntil([&] { return std::abs(m_player->position() - 2.0) < 0.2; }, 20000));
  bool done = false;
  QObject::connect(m_player.get(), &engine::MediaPlayer::completedChanged, [&](bool c) { done = c; });
  m_player->play();
  ASSERT_TRUE(spinUntil([&] { return done; }, 20000));
}

TEST_F(MpvMediaPlayerTest, ReportsWhyAFileIsNotAVideo) {
  const QString text = QDir(m_dir.path()).filePath("notes.mp4");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("these are not moving pictures\n");
  f.close();
  QString error;
  QObject::connect(m_player.get(), &engine::MediaPlayer::failed, [&](const QString& e) { error = e; });
  ASSERT_EQ(m_player->open(text, true), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return !error.isEmpty(); }, 20000));
  EXPECT_FALSE(m_player->playing());
  EXPECT_FALSE(m_player->completed());

  EXPECT_NE(m_player->open(QDir(m_dir.path()).filePath("absent.mp4"), true), std::nullopt);
}

// A PC without a working sound device (CI has none; neither do some school PCs): every file still plays
// to its end, the player says once that it has no sound, and later players skip the failing probe.
// "jack" stands for a device that cannot be opened: no JACK server runs where tests run.
TEST(MpvMediaPlayerWithoutSound, PlaysEveryFileToItsEndAndSaysSoOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString clip = makeClip(dir.path(), "v.mp4", 0.3);
  ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the clip";
  plugins::MpvMediaPlayer::resetSoundKnownMissing();
  const plugins::MpvPlayerOptions noDevice{.videoOutput = "null", .audioOutput = "jack", .untimed = true};
  plugins::MpvMediaPlayer player(noDevice, nullptr);
  ASSERT_EQ(player.startError(), std::nullopt);
  int silentNotices = 0;
  int completions = 0;
  QString error;
  QObject::connect(&player, &engine::MediaPlayer::soundUnavailable, [&] { ++silentNotices; });
  QObject::connect(&player, &engine::MediaPlayer::completedChanged, [&](bool done) { completions += done; });
  QObject::connect(&player, &engine::MediaPlayer::failed, [&](const QString& e) { error = e; });
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(player.open(clip, true), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return completions == round || !error.isEmpty(); }, 20000));
    EXPECT_EQ(error, QString()) << "round " << round;
  }
  EXPECT_EQ(silentNotices, 1);
  EXPECT_FALSE(player.hasSound());
  EXPECT_TRUE(plugins::MpvMediaPlayer::soundKnownMissing());

  // The engine's own choice of device, as the program starts its players.
  plugins::MpvMediaPlayer next({.videoOutput = "null", .untimed = true}, nullptr);
  EXPECT_FALSE(next.hasSound());
  bool done = false;
  QObject::connect(&next, &engine::MediaPlayer::completedChanged, [&](bool c) { done = c; });
  ASSERT_EQ(next.open(clip, true), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return done; }, 20000));
  plugins::MpvMediaPlayer::resetSoundKnownMissing();
}

// Null outputs asked for on purpose are no missing device.
TEST_F(MpvMediaPlayerTest, NullOutputsAreNotAMissingSoundDevice) {
  const QString clip = makeClip(m_dir.path(), "n.mp4", 0.3);
  ASSERT_FALSE(clip.isEmpty());
  bool done = false;
  QObject::connect(m_player.get(), &engine::MediaPlayer::completedChanged, [&](bool c) { done = c; });
  ASSERT_EQ(m_player->open(clip, true), std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return done; }, 20000));
  EXPECT_TRUE(m_player->hasSound());
}

}  // namespace
