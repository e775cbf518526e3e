// The camera kind over Qt Multimedia: a video or image file standing in for the webcam (what the face
// pages' tests use), the machine's own cameras as far as a machine without one shows them, and what a
// camera answers when it cannot start, stops while shown, or is asked for a picture it cannot give.
#include "plugins/camera/camera_plugin.h"

#include "support/test_util.h"
#include "support/tone_clip.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using engine::CameraResolutionPreset;
using lumora::test::spinUntil;

// A picture of `size`: red on the left half, blue on the right, so that a scaled copy still tells
// its sides apart.
QImage halves(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
  // Subtracting the left half instead of halving again covers odd widths: 5 pixels split into 2
  // and 3. A new QImage starts uninitialised, so an uncovered column would hold arbitrary colours.
  painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
  return image;
}

// A clip of a few frames of an ffmpeg test pattern at 320x240; empty when ffmpeg is missing or fails.
QString tinyClip(const QString& path) {
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (ffmpeg.isEmpty()) return {};
  QProcess p;
  // 0.3 seconds at 10 frames a second makes about three frames.
  p.start(ffmpeg,
          {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=duration=0.3:size=320x240:rate=10",
           "-pix_fmt", "yuv420p", "-preset", "ultrafast", path});
  // waitForFinished is false when ffmpeg never started or ran past 60 seconds, so the exit code is
  // looked at only after a real end.
  return p.waitForFinished(60000) && p.exitCode() == 0 ? path : QString();
}

class CameraPluginTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process. Clearing it here, which also happens after a failed
  // ASSERT, keeps one test's file from becoming the next test's camera.
  void TearDown() override { qunsetenv(plugins::kCameraFileVariable); }

  // The file as the only camera, as the tests of the face pages set it.
  engine::CameraDescription useFile(const QString& path) {
    qputenv(plugins::kCameraFileVariable, path.toUtf8());
    std::optional<engine::CameraList> list;
    // The answer has to arrive before availableCameras returns, because it is checked right below
    // without running the event loop.
    camera.availableCameras([&](engine::CameraList l) { list = std::move(l); });
    // A file that does not exist is still listed as a camera; its error comes only when the
    // controller starts.
    EXPECT_TRUE(list && !list->error && list->cameras.size() == 1);
    return list && !list->cameras.isEmpty() ? list->cameras.front() : engine::CameraDescription{};
  }
  // Starts the controller and waits for its answer (none: it shows pictures).
  static std::optional<QString> start(engine::CameraController& controller) {
    // Two layers: the outer optional says whether an answer came, the inner one holds the error,
    // and an empty inner one means success.
    std::optional<std::optional<QString>> answer;
    controller.initialize([&](std::optional<QString> error) { answer = std::move(error); });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }, 20000));
    // A timeout returns text rather than nullopt, so it cannot be taken for a successful start.
    return answer.value_or(QStringLiteral("no answer"));
  }
  // A picture taken: its decoded image, or the error.
  static std::pair<QImage, std::optional<QString>> picture(engine::CameraController& controller) {
    std::optional<engine::CameraPicture> taken;
    controller.takePicture([&](engine::CameraPicture p) { taken = std::move(p); });
    // takePicture also answers before it returns, whether with a file or an error.
    EXPECT_TRUE(taken.has_value());
    if (!taken || taken->error) return {QImage(), taken ? taken->error : QStringLiteral("no answer")};
    QImage image = QImageReader(taken->path).read();
    // The picture is a file left to the caller. It is decoded into memory first, then deleted so
    // that no test leaves pictures behind.
    EXPECT_TRUE(QFile::remove(taken->path));
    return {image, std::nullopt};
  }

  QString dir = lumora::test::freshDir("camera");
  // The start limit in milliseconds, kept short because one test waits it out: 400 appears there
  // as "0.4 seconds".
  plugins::CameraPlugin camera{400};
};

TEST_F(CameraPluginTest, AnImageFileIsACameraAtTheNearestSizeOfThePreset) {
  const QString path = QDir(dir).filePath("face.png");
  ASSERT_TRUE(halves({960, 720}).save(path));
  const engine::CameraDescription file = useFile(path);
  EXPECT_EQ(file, (engine::CameraDescription{"Camera file face.png", engine::CameraLensDirection::external}));
  struct Case {
    CameraResolutionPreset preset;
    QSize size;
  };
  // The source is 960x720. Low brings the height to 240 and the width to 960 * 240 / 720 = 320;
  // medium gives 640x480 the same way. High and max keep the source's own size.
  for (const Case& c :
       {Case{CameraResolutionPreset::low, {320, 240}}, Case{CameraResolutionPreset::medium, {640, 480}},
        Case{CameraResolutionPreset::high, {960, 720}}, Case{CameraResolutionPreset::max, {960, 720}}}) {
    SCOPED_TRACE(c.size.height());
    std::unique_ptr<engine::CameraController> controller = camera.createController(file, c.preset, false);
    ASSERT_TRUE(controller);
    EXPECT_FALSE(controller->isInitialized());
    // Until the first picture arrives there is no size to compute from, and the ratio reads 0.
    EXPECT_EQ(controller->aspectRatio(), 0);
    EXPECT_EQ(start(*controller), std::nullopt);
    EXPECT_TRUE(controller->isInitialized());
    EXPECT_DOUBLE_EQ(controller->aspectRatio(), 4.0 / 3.0);
    const auto [image, error] = picture(*controller);
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(image.size(), c.size);
    // The samples sit at a quarter and three quarters of the width, away from the middle where
    // scaling blends red into blue. For 320x240 they are at x = 80 and x = 240.
    EXPECT_EQ(QColor(image.pixel(c.size.width() / 4, c.size.height() / 2)).red() > 200, true);
    EXPECT_EQ(QColor(image.pixel(3 * c.size.width() / 4, c.size.height() / 2)).blue() > 200, true);
  }
}

TEST_F(CameraPluginTest, ThePreviewFillsItselfWithTheLiveImageAndKeepsItOnceTheCameraIsGone) {
  const QString path = QDir(dir).filePath("face.png");
  ASSERT_TRUE(halves({400, 300}).save(path));
  auto controller = camera.createController(useFile(path), CameraResolutionPreset::medium, false);
  ASSERT_EQ(start(*controller), std::nullopt);
  QWidget parent;
  // The preview becomes a child of the given widget, which therefore deletes it; the controller's
  // end must not take it along.
  QWidget* preview = controller->createPreview(&parent);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->parentWidget(), &parent);
  // 200x150 has the same 4:3 shape as the 400x300 image, so x = 50 falls in the red half and x =
  // 150 in the blue one.
  preview->resize(200, 150);
  const QImage shown = preview->grab().toImage();
  EXPECT_GT(QColor(shown.pixel(50, 75)).red(), 200);
  EXPECT_GT(QColor(shown.pixel(150, 75)).blue(), 200);
  controller.reset();
  // With the controller destroyed, the preview has to paint from an image it can still reach.
  EXPECT_GT(QColor(preview->grab().toImage().pixel(150, 75)).blue(), 200);
}

TEST_F(CameraPluginTest, AVideoFilePlaysAsTheLiveImage) {
  const QString clip = tinyClip(QDir(dir).filePath("clip.mp4"));
  if (clip.isEmpty()) GTEST_SKIP() << "ffmpeg could not make the clip";
  auto controller = camera.createController(useFile(clip), CameraResolutionPreset::medium, false);
  ASSERT_EQ(start(*controller), std::nullopt);
  EXPECT_DOUBLE_EQ(controller->aspectRatio(), 320.0 / 240.0);
  const auto [image, error] = picture(*controller);
  ASSERT_EQ(error, std::nullopt);
  // Medium reduced the larger image file to 640x480, but this smaller clip keeps its own size: it
  // is not enlarged to meet the preset.
  EXPECT_EQ(image.size(), QSize(320, 240));
}

TEST_F(CameraPluginTest, ACameraThatCannotStartSaysWhyAndGivesNoPicture) {
  const QString text = QDir(dir).filePath("notes.txt");
  {
    // The inner scope closes the file, so its text is on disk before the camera opens it.
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
  }
  const QString sound = QDir(dir).filePath("tone.mkv");
  // If the tone clip cannot be made, its case is left out and the others still run.
  const bool haveSound = lumora::test::writeToneClip(sound, 0.3, 440);
  struct Case {
    QString file;
    QString error;  // the start of the error
  };
  QList<Case> cases{{QDir(dir).filePath("gone.mp4"),
                     "the camera file " + QDir(dir).filePath("gone.mp4") + " was not found"},
                    {text, "the camera file " + text + " is no video or image that can be shown"}};
  // A video file with sound only shows no picture: the start gives up after its limit.
  if (haveSound) cases.append({sound, "the camera showed no picture within 0.4 seconds"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Creating a controller succeeds even for an unusable file; the reason arrives through
    // initialize.
    auto controller = camera.createController(useFile(c.file), CameraResolutionPreset::medium, false);
    const std::optional<QString> error = start(*controller);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(c.error)) << error->toStdString();
    EXPECT_FALSE(controller->isInitialized());
    // A picture asked for after a failed start repeats the reason of that failure.
    EXPECT_EQ(picture(*controller).second, error);
  }
  // Without the file variable the description is looked up among the machine's own cameras, where
  // this name is not expected.
  qunsetenv(plugins::kCameraFileVariable);
  auto missing = camera.createController({"Nowhere Cam", engine::CameraLensDirection::front},
                                         CameraResolutionPreset::medium, false);
  EXPECT_EQ(start(*missing), std::optional<QString>("the camera \"Nowhere Cam\" is not connected"));
}

TEST_F(CameraPluginTest, TheMachinesCamerasAreListedWithoutAnError) {
  std::optional<engine::CameraList> list;
  camera.availableCameras([&](engine::CameraList l) { list = std::move(l); });
  ASSERT_TRUE(list.has_value());
  // A machine without a camera gives an empty list, not an error, so the loop below may have
  // nothing to check.
  EXPECT_EQ(list->error, std::nullopt);
  for (const engine::CameraDescription& each : list->cameras) EXPECT_FALSE(each.name.isEmpty());
}

// A source the test drives: it shows what it is given and fails when told.
class DrivenSource final : public plugins::FrameCameraController {
 public:
  DrivenSource() : FrameCameraController(60000) {}
  using FrameCameraController::fail;
  using FrameCameraController::showImage;
  // Tells the test whether the source is held: set by startSource, cleared by stopSource.
  bool running = false;

 protected:
  // Returning no error does not yet complete the start; initialize answers once the first image is
  // shown.
  std::optional<QString> startSource() override {
    running = true;
    return std::nullopt;
  }
  void stopSource() override { running = false; }
};

TEST_F(CameraPluginTest, ACameraStoppingWhileShownSaysSoOnceAndLetsTheDeviceGo) {
  DrivenSource source;
  std::optional<std::optional<QString>> started;
  source.initialize([&](std::optional<QString> e) { started = e; });
  // The source has been asked to start but has shown nothing, so there is no answer yet, and a
  // picture is refused as not started.
  EXPECT_FALSE(started.has_value());
  EXPECT_EQ(picture(source).second, std::optional<QString>("the camera is not started"));
  source.showImage(halves({40, 30}));
  ASSERT_TRUE(started.has_value());
  EXPECT_EQ(*started, std::nullopt);
  QStringList failures;
  QObject::connect(&source, &engine::CameraController::failed, [&](const QString& e) { failures << e; });
  source.fail("the camera was unplugged");
  // After the first failure the controller is finished: this second one emits nothing, and the
  // image that follows is ignored.
  source.fail("again");
  source.showImage(halves({80, 30}));
  EXPECT_EQ(failures, QStringList{"the camera was unplugged"});
  EXPECT_FALSE(source.running);
  // The reason for the failure is returned, not the last image shown.
  EXPECT_EQ(picture(source).second, std::optional<QString>("the camera was unplugged"));
  // The ratio is still that of the 40x30 image; had the late 80x30 one been accepted, it would be
  // 80 / 30.
  EXPECT_DOUBLE_EQ(source.aspectRatio(), 40.0 / 30.0);
}

TEST_F(CameraPluginTest, AControllerGoneWhileStartingAnswersNothingAfterIt) {
  // Declared outside the scope, so a callback that came after the source's end could still be
  // seen.
  bool answered = false;
  {
    DrivenSource source;
    source.initialize([&](std::optional<QString>) { answered = true; });
  }
  // Runs whatever was queued, since a late answer could otherwise arrive only after the check.
  lumora::test::drainEvents();
  EXPECT_FALSE(answered);
}

TEST(CameraModes, ThePresetPicksTheNearestHeightThenTheFasterThenTheWider) {
  using plugins::CameraMode;
  // Three modes share the height 480. Medium drops index 0 for its 15 frames a second, then takes
  // index 4 over index 2 because 848 is wider than 640.
  const QList<CameraMode> modes{{{640, 480}, 15},   {{1280, 720}, 30}, {{640, 480}, 30},
                                {{1920, 1080}, 30}, {{848, 480}, 30},  {{320, 240}, 30}};
  struct Case {
    CameraResolutionPreset preset;
    int index;
  };
  // Presets that ask for more than the camera offers settle on its tallest mode, index 3 with 1080
  // lines.
  for (const Case& c : {Case{CameraResolutionPreset::low, 5}, Case{CameraResolutionPreset::medium, 4},
                        Case{CameraResolutionPreset::high, 1}, Case{CameraResolutionPreset::veryHigh, 3},
                        Case{CameraResolutionPreset::ultraHigh, 3}, Case{CameraResolutionPreset::max, 3}}) {
    EXPECT_EQ(plugins::nearestMode(modes, c.preset), c.index) << static_cast<int>(c.preset);
  }
  EXPECT_EQ(plugins::nearestMode({}, CameraResolutionPreset::medium), -1);
  // A mode without a size cannot be chosen, so a list holding only such a mode counts as empty and
  // gives -1.
  EXPECT_EQ(plugins::nearestMode({{{0, 0}, 30}}, CameraResolutionPreset::medium), -1);
}

TEST(CameraErrors, ThePlatformsErrorsReadPlainly) {
  struct Case {
    QString platform;
    QString shown;
  };
  // Different wordings for a busy device or a refused permission lead to one message each. Unknown
  // text is kept after a colon, and blank text gives the bare sentence without one.
  for (const Case& c :
       {Case{"Could not open device: Device or resource busy", "the camera is in use by another program"},
        Case{"Camera is in use", "the camera is in use by another program"},
        Case{"Permission denied", "permission to use the camera was refused"},
        Case{"Operation not permitted", "permission to use the camera was refused"},
        Case{"  ", "the camera could not be opened"},
        Case{"Internal data stream error.", "the camera could not be opened: Internal data stream error."}}) {
    EXPECT_EQ(plugins::cameraErrorText(c.platform), c.shown) << c.platform.toStdString();
  }
}

}  // namespace
