// The face camera page: the photo-file path where no camera starts, and the camera path through the
// fake camera (which camera opens, a start still running when the page closes, capture and its failure).
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"

#include "camera_plugins.h"
#include "face_photos.h"
#include "support/app_test_device.h"
#include "support/started_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtTest/QTest>

namespace {

using namespace lumora::test;
using engine::CameraLensDirection;

class CameraPageTest : public AppTestDevice {
 protected:
  virtual bool withCamera() const { return false; }
  // The registry is built on the first call of plugins(), so withCamera() counts only then; a
  // later change of its answer would register nothing more.
  std::vector<kit::Override> extraOverrides() override { return {fakes.plugins(withCamera())}; }

  void SetUp() override {
    AppTestDevice::SetUp();
    dir = freshDir("camera-page");
  }
  void TearDown() override {
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // Opens the camera page over a window of its own; the task ends with what the page returned.
  StartedTask<std::optional<QByteArray>> open(QSize size = {1280, 720}) {
    // A second open() in the same test destroys the earlier window here, and the page inside it.
    window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    StartedTask<std::optional<QByteArray>> task(
        openFaceCamera(window.get(), *container, QStringLiteral("Attendance — student faces the camera")));
    // The camera start, or its failure, settles during these rounds, so a test can check the error
    // text or the controller straight after open(). The page is held in a QPointer, which is null
    // if no page came up or once it is deleted; that is why tests assert it first.
    drainEvents(10);
    page = window->findChild<CameraCapturePage*>();
    return task;
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    // An EXPECT because ASSERT macros need a function returning void. The file is closed, and so
    // flushed, when `f` leaves scope, before the page gets to read the path.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  static void click(AppButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }

  face_test::CameraPlugins fakes;
  QString dir;
  std::unique_ptr<QWidget> window;
  QPointer<CameraCapturePage> page;
};

// No camera is registered for this fixture, so the start fails and picking a file is the one way
// left to return a photo.
TEST_F(CameraPageTest, WithoutACameraShowsTheStartErrorAndReturnsAPickedPhoto) {
  auto task = open();
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->isInitialising());
  EXPECT_TRUE(page->errorText().startsWith(QStringLiteral("कैमरा शुरू नहीं हो सका: ")))
      << page->errorText().toStdString();
  EXPECT_TRUE(page->pickButton()->isVisible());
  EXPECT_FALSE(page->captureButton()->isVisible());

  // Cancelling the file dialog leaves the page open.
  fakes.files->answer = std::nullopt;
  click(page->pickButton());
  drainEvents(10);
  EXPECT_EQ(fakes.files->requests, 1);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(task.done());
  // value(0) gives an empty filter when the page passed none, so that would be a failed check and
  // not a crash.
  EXPECT_TRUE(fakes.files->lastOptions.filters.value(0).extensions.contains("jpeg"));

  // The red channel x * 5 reaches 195 in the last column, 39, and so stays within 255. JPEG loses
  // detail, so a photo decoded and saved again would hardly compare equal below.
  const QByteArray photo =
      encodedPhoto(paintedImage(40, 30, [](int x, int) { return qRgb(x * 5, 80, 120); }), "jpg");
  fakes.files->answer = writeFile("face.jpg", photo);
  click(page->pickButton());
  ASSERT_TRUE(task.finish());
  ASSERT_TRUE(task.result().has_value());
  EXPECT_EQ(*task.result(), photo);  // the file's own bytes, not a re-encoding
  // The page may already be deleted or only hidden, depending on how far its deletion has got when
  // the task ends.
  EXPECT_TRUE(!page || page->isHidden());
}

TEST_F(CameraPageTest, RefusesPickedFilesThatAreTooLargeOrNoImage) {
  // A readable 8 x 8 picture padded with as many bytes as the limit allows: it is over the limit
  // by just the picture's own length, so the refusal is about size and not about the content.
  QByteArray huge = encodedPhoto(paintedImage(8, 8, [](int, int) { return qRgb(1, 2, 3); }));
  huge.append(QByteArray(CameraCapturePage::kMaxPhotoBytes, '\0'));
  const struct {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {{"huge.png", huge, "यह फ़ोटो 20 MB से बड़ी है। छोटी फ़ोटो चुनें।"},
               {"notes.jpg", QByteArray("just some text"), "यह फ़ाइल खुलने वाली फ़ोटो नहीं है।"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = open();
    ASSERT_TRUE(page);
    fakes.files->answer = writeFile(c.name, c.bytes);
    click(page->pickButton());
    ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page) != nullptr; }));
    EXPECT_EQ(AppSnackBar::current(page)->text(), QString::fromUtf8(c.message));
    EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
    EXPECT_FALSE(task.done());
    EXPECT_TRUE(page->isVisible());
    // Destroying the window takes the open page with it. The waiting task must still end, without
    // a photo, instead of hanging.
    window.reset();
    ASSERT_TRUE(task.finish());
    EXPECT_FALSE(task.result().has_value());
  }
}

TEST_F(CameraPageTest, TheCloseButtonAndEscapeReturnNoPhoto) {
  // Each round opens a page of its own, so both ways out are tried on a page that has not been
  // closed before.
  for (const bool escape : {false, true}) {
    auto task = open();
    ASSERT_TRUE(page);
    if (escape) {
      QTest::keyClick(page, Qt::Key_Escape);
    } else {
      QTest::mouseClick(page->findChild<QAbstractButton*>("cameraClose"), Qt::LeftButton);
    }
    ASSERT_TRUE(task.finish());
    EXPECT_FALSE(task.result().has_value());
  }
}

// The camera tests need this class: without the override no fake camera is registered and
// `fakes.camera` stays null.
class CameraPageWithCamera : public CameraPageTest {
 protected:
  bool withCamera() const override { return true; }
};

TEST_F(CameraPageWithCamera, OpensTheFrontCameraOrElseTheFirstAtMediumWithoutAudio) {
  const struct {
    const char* name;
    QList<engine::CameraDescription> cameras;
    QString opened;
  } cases[] = {
      {"only a back camera", {FakeCamera::camera(CameraLensDirection::back)}, "Back camera"},
      {"front after others",
       {FakeCamera::camera(CameraLensDirection::external), FakeCamera::camera(CameraLensDirection::back),
        FakeCamera::camera(CameraLensDirection::front)},
       "Front camera"},
  };
  // The front camera is third of three in the second case, so simply taking the first entry would
  // fail; the first case has no front camera and must fall back to that entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes.camera->cameras = c.cameras;
    // The fake outlives the rounds, so its list is emptied for the count of one below to mean this
    // round.
    fakes.camera->opened.clear();
    auto task = open();
    ASSERT_TRUE(page);
    ASSERT_EQ(fakes.camera->opened.size(), 1);
    // This refers to the record that the fake's list holds, not to anything of the page, so it can
    // still be read after the window is gone.
    const auto& opened = *fakes.camera->opened.first();
    EXPECT_EQ(opened.camera.name, c.opened);
    EXPECT_EQ(opened.preset, engine::CameraResolutionPreset::medium);
    EXPECT_FALSE(opened.enableAudio);
    EXPECT_TRUE(page->hasController());
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_TRUE(page->captureButton()->isVisible());
    EXPECT_TRUE(page->findChild<QWidget*>("cameraPreview"));
    window.reset();
    // No events are run in between: destroying the page must release the camera at once.
    EXPECT_TRUE(opened.released);
  }
}

TEST_F(CameraPageWithCamera, ShowsWhyTheCameraDidNotStart) {
  const struct {
    const char* name;
    QList<engine::CameraDescription> cameras;
    std::optional<QString> listError;
    std::optional<QString> startError;
    QString shown;
  } cases[] = {
      {"no camera", {}, std::nullopt, std::nullopt, "No camera found on this device."},
      {"listing fails",
       {},
       "device list unavailable",
       std::nullopt,
       "Could not start camera: device list unavailable"},
      {"start fails",
       {FakeCamera::camera(CameraLensDirection::front)},
       std::nullopt,
       "device busy",
       "Could not start camera: device busy"},
  };
  AppLocale::setHindi(false);
  // Each round sets both errors, so a nullopt clears what the round before left. A failed listing
  // and a failed start share the prefix before their reason, while an empty list has a message of
  // its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes.camera->cameras = c.cameras;
    fakes.camera->listError = c.listError;
    fakes.camera->startError = c.startError;
    auto task = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->errorText(), c.shown);
    EXPECT_TRUE(page->pickButton()->isVisible());
    EXPECT_FALSE(page->captureButton()->isVisible());
    EXPECT_FALSE(page->hasController());
  }
}

TEST_F(CameraPageWithCamera, ClosingWhileTheCameraStartsReleasesItOnceStarted) {
  fakes.camera->cameras = {FakeCamera::camera(CameraLensDirection::front)};
  // The fake holds the start back until finishStart(), which keeps the page initialising for as
  // long as the test needs.
  fakes.camera->startLater = true;
  auto task = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->isInitialising());
  EXPECT_FALSE(page->captureButton()->isVisible());
  QTest::keyClick(page, Qt::Key_Escape);
  ASSERT_TRUE(task.finish());
  EXPECT_FALSE(task.result().has_value());
  // This copy of the pointer keeps the camera's record readable after the page has closed.
  // value(0) gives a null pointer if nothing was opened, which the assert then catches.
  const auto opened = fakes.camera->opened.value(0);
  ASSERT_TRUE(opened);
  EXPECT_FALSE(opened->released);  // still starting
  // The page has closed by now, so the release has to come from what still waits for the start;
  // otherwise the camera would stay in use with nobody to let it go.
  fakes.camera->finishStart();
  drainEvents(10);
  EXPECT_TRUE(opened->initialised);
  EXPECT_TRUE(opened->released);
}

TEST_F(CameraPageWithCamera, CaptureReturnsThePictureAndDeletesItsFile) {
  fakes.camera->cameras = {FakeCamera::camera(CameraLensDirection::front)};
  // The space after \xD8 ends the escape, as the letter a would otherwise be read as one more hex
  // digit. The bytes are no full image, so the equality below also shows that they are handed on
  // unchanged.
  fakes.camera->pictureBytes = QByteArrayLiteral("\xFF\xD8 a picture");
  // The capture stays open until finishCapture(), so that the loading state and the second tap can
  // be tried in between.
  fakes.camera->captureLater = true;
  auto task = open();
  ASSERT_TRUE(page);
  click(page->captureButton());
  drainEvents();
  EXPECT_TRUE(page->isCapturing());
  EXPECT_TRUE(page->captureButton()->button()->isLoading());
  click(page->captureButton());  // a second tap while capturing takes no second picture
  fakes.camera->finishCapture();
  ASSERT_TRUE(task.finish());
  ASSERT_TRUE(task.result().has_value());
  EXPECT_EQ(*task.result(), fakes.camera->pictureBytes);
  // One path means that the second tap took no picture. The file must be gone too, so that no
  // pupil's photo stays behind on the disk.
  ASSERT_EQ(fakes.camera->picturePaths.size(), 1);
  EXPECT_FALSE(QFile::exists(fakes.camera->picturePaths.first()));
  // The task can end before the page is fully torn down, so events run once more before the
  // release is checked.
  drainEvents();
  EXPECT_TRUE(fakes.camera->opened.first()->released);
}

TEST_F(CameraPageWithCamera, AFailedCaptureShowsTheErrorViewWithoutTheCaptureButton) {
  AppLocale::setHindi(false);
  fakes.camera->cameras = {FakeCamera::camera(CameraLensDirection::back)};
  fakes.camera->captureError = QStringLiteral("sensor timeout");
  auto task = open();
  ASSERT_TRUE(page);
  click(page->captureButton());
  ASSERT_TRUE(spinUntil([&] { return !page->errorText().isEmpty(); }));
  EXPECT_EQ(page->errorText(), "Capture failed: sensor timeout");
  EXPECT_FALSE(page->isCapturing());
  EXPECT_FALSE(page->captureButton()->isVisible());
  EXPECT_TRUE(page->pickButton()->isVisible());
  // The failure does not end the page: the task still waits, and a photo file can be picked
  // instead.
  EXPECT_FALSE(task.done());
}

TEST_F(CameraPageWithCamera, ACameraLostWhileShownSaysSoAndOffersThePhotoFile) {
  fakes.camera->cameras = {FakeCamera::camera(CameraLensDirection::front)};
  auto task = open();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->captureButton()->isVisible());
  // The loss comes with no capture running, yet it is shown with the same wording as a failed
  // capture, not as a failed start.
  fakes.camera->lose(QStringLiteral("the camera was unplugged"));
  drainEvents();
  EXPECT_EQ(page->errorText(), QStringLiteral("कैप्चर विफल: the camera was unplugged"));
  EXPECT_FALSE(page->captureButton()->isVisible());
  EXPECT_TRUE(page->pickButton()->isVisible());
  EXPECT_FALSE(task.done());
  fakes.files->answer =
      writeFile("photo.png", encodedPhoto(paintedImage(8, 8, [](int, int) { return qRgb(1, 2, 3); })));
  click(page->pickButton());
  ASSERT_TRUE(task.finish());
  EXPECT_TRUE(task.result().has_value());
}

}  // namespace
