// The lesson player over libmpv with untimed null outputs, playing MP3 files made here with ffmpeg.
#include "features/ebook_ai_teach/presentation/lesson_player.h"

#include "core/logging/app_logger.h"
#include "plugins/media_engine/media_engine_plugin.h"
#include "support/app_test_device.h"
#include "support/log_capture.h"
#include "support/test_util.h"
#include "support/tone_clip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>

#include <clocale>

namespace {

// libmpv's engine, noting each file its players play to the end.
class EndNotingEngine final : public engine::MediaEngine {
 public:
  // Players come from the real engine; this wrapper just listens in. The path is read at the
  // moment of completion, because one player may open several files in turn. Using the player as
  // the connection's context drops the connection when it is destroyed.
  engine::MediaPlayer* createPlayer(QObject* parent) override {
    engine::MediaPlayer* player = m_inner.createPlayer(parent);
    QObject::connect(player, &engine::MediaPlayer::completedChanged, player, [this, player](bool done) {
      if (done) ended.append(player->path());
    });
    return player;
  }
  QStringList ended;

 private:
  // Null outputs let the test run without a display or a sound device.
  plugins::MpvMediaEngine m_inner{{.videoOutput = "null", .audioOutput = "null", .untimed = true}};
};

class LessonPlayerMpvTest : public lumora::test::BoxesFixture {};

// Runs a two-beat lesson through real decoding: "say" and "memory_trick" each have an MP3, so the
// explanation must end before the trick.
TEST_F(LessonPlayerMpvTest, PlaysEachVoicedBeatToItsEndInOrder) {
  // libmpv starts only under the "C" numeric locale; the application sets it once its QApplication exists.
  std::setlocale(LC_NUMERIC, "C");
  const QString folder =
      lumora::test::freshDir("packs/" + QUuid::createUuid().toString(QUuid::Id128) + "/ai_pack");
  QDir().mkpath(folder + "/audio");
  QFile script(folder + "/teacher_script.json");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(
      R"({"segments": [{"concept": "Light", "say": "Light goes straight.", "memory_trick": "A ruler"}]})");
  script.close();
  const QString first = folder + "/audio/concept_01.mp3";
  const QString second = folder + "/audio/concept_01_trick.mp3";
  ASSERT_TRUE(lumora::test::writeToneClip(first, 0.8, 440)) << "ffmpeg could not make the MP3 files";
  ASSERT_TRUE(lumora::test::writeToneClip(second, 0.6, 660));
  std::optional<LessonPack> pack = LessonPack::load(folder);
  ASSERT_TRUE(pack);
  ASSERT_EQ(pack->voicedCount(), 2);

  // Taken before the player exists, so the last check can tell whether the lesson left background
  // tasks of its own running.
  const int baseline = kit::TaskScope::runningInAnyScope();
  lumora::test::LogCapture log(AppLogger::instance());
  EndNotingEngine media;
  // The engine is declared before the player that holds a pointer to it, so it is destroyed after
  // it.
  LessonPlayer player(*pack, "D:\\Books\\ch1.pdf", &media);
  QList<int> beats;
  QObject::connect(&player, &kit::NotifierBase::changed, [&] { beats.append(player.index()); });
  // Returns once the lesson is over, so the checks below need no waiting.
  lumora::test::await(player.play());

  // Shows that both files really played to their end, in order, and that neither was cut short or
  // played twice.
  EXPECT_EQ(media.ended, QStringList({first, second}));
  EXPECT_TRUE(player.consumeFinished());
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(beats, QList<int>({0, 0, 1, 1}));  // start, each beat, the end
  EXPECT_FALSE(log.contains("[EbookLesson]"));
  player.dispose();
  EXPECT_TRUE(lumora::test::settleBackgroundWork(baseline));
}

}  // namespace
