// The face pages on the real camera plugin, its camera a photo file (as LUMORA_CAMERA_FILE sets it), with
// the real face models: enrolment stores a sample of the live image, face attendance marks the student
// it shows, and the oral examiner's check passes for the called student's face and fails for another
// one's. Pictures of each page's live camera and of its outcome, in both languages at 1280x720 and on the
// smart board's 1920x1080. Without a camera or its file the page says so and offers the photo file.
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/face_recognition/presentation/face_attendance_page.h"
#include "features/face_recognition/presentation/face_enrollment_page.h"
#include "features/oral_exam/presentation/oral_exam_page.h"
#include "features/timetable/data/live_class_providers.h"
#include "plugins/camera/camera_plugin.h"

#include "../face_screens_device.h"
#include "../real_face_models.h"
#include "support/fake_text_to_speech.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace face_test;

class CameraRoad : public FaceScreensDevice {
 protected:
  // The real camera and a speech engine that only records; the real face models (no scripted runtime).
  std::vector<kit::Override> extraOverrides() override {
    if (!devices) {
      devices = std::make_unique<engine::PluginRegistry>();
      devices->registrarForPlugin("camera").addPlugin(std::make_unique<plugins::CameraPlugin>());
      devices->registrarForPlugin("language_tts").addPlugin(std::make_unique<FakeTextToSpeech>());
    }
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(devices.get())),
            liveClassResolutionProvider.overrideWithValue(std::make_shared<LiveClassResolution>())};
  }
  void SetUp() override {
    FaceScreensDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    qunsetenv(plugins::kCameraFileVariable);
    FaceScreensDevice::TearDown();
  }

  // The camera shows this test photo from now on.
  static void cameraShows(const QString& photo) {
    qputenv(plugins::kCameraFileVariable, samplePhotoPath(photo).toUtf8());
  }
  // The camera page over the window once it shows the live image.
  CameraCapturePage* liveCamera() {
    CameraCapturePage* found = nullptr;
    spinUntil(
        [&] {
          for (CameraCapturePage* p : window->findChildren<CameraCapturePage*>()) {
            if (p->isVisible() && p->hasController() && p->errorText().isEmpty()) found = p;
          }
          return found != nullptr;
        },
        20000);
    return found;
  }
  // Takes the picture on the live camera page, pictured first as `name` when given.
  void capture(const ScreenShot* shot = nullptr, const QString& name = {}) {
    CameraCapturePage* page = liveCamera();
    ASSERT_TRUE(page) << "no live camera page";
    ASSERT_TRUE(page->captureButton()->isVisible());
    if (shot) takeScreenShot(*window, name, *shot);
    QTest::mouseClick(page->captureButton()->button(), Qt::LeftButton);
  }
  void hideSnack(QWidget* on) {
    if (AppSnackBar* bar = AppSnackBar::current(on)) bar->hide();
  }
  int samplesOf(const QString& id) {
    const cloud::Value refs = profileDoc(id).data().value("embeddingRefs");
    return refs.isArray() ? static_cast<int>(refs.toArray().size()) : 0;
  }

  std::unique_ptr<engine::PluginRegistry> devices;
};

TEST_F(CameraRoad, EnrolmentAttendanceAndTheOralExaminersCheckTakeTheLiveImage) {
  if (const QString missing = missingFaceModels(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  if (!QFile::exists(samplePhotoPath("astronaut.png")) || !QFile::exists(samplePhotoPath("camera.png")))
    GTEST_SKIP() << "no astronaut.png and camera.png in .cache/face-models/samples (scripts/install-deps.sh)";
  ASSERT_TRUE(rosterLoaded());
  // Priya (c02) is enrolled with the other photo's face, through the camera too; Rohan is away today.
  cameraShows("camera.png");
  auto* enrolment = route<FaceEnrollmentPage>("/face_enrollment?studentId=c02");
  ASSERT_TRUE(enrolment);
  ASSERT_TRUE(spinUntil([&] { return enrolment->selectedStudent().has_value(); }));
  enrolment->_capture();
  capture();
  ASSERT_TRUE(spinUntil([&] { return !enrolment->isCapturing(); }, 30000));
  ASSERT_EQ(samplesOf("c02"), 1) << snackText(enrolment).toStdString();
  read(selectedChapterProvider)
      .select(
          ChapterContent{.className = "Class_8",
                         .subject = "Maths",
                         .chapterName = "Numbers",
                         .questions = {{.question = "2 + 2 = ?", .options = {"3", "4"}, .correctIndex = 1}}});

  int enrolled = 0;
  forEachScreenShot([&](const ScreenShot& shot) {
    // Enrolment: Aarav (c01) in front of the camera.
    cameraShows("astronaut.png");
    enrolment = route<FaceEnrollmentPage>("/face_enrollment?studentId=c01", shot.windowSize());
    ASSERT_TRUE(enrolment);
    ASSERT_TRUE(
        spinUntil([&] { return enrolment->selectedStudent() && enrolment->selectedStudent()->id == "c01"; }));
    enrolment->_capture();
    capture(&shot, "face/road_enrolment_camera");
    ASSERT_TRUE(spinUntil([&] { return !enrolment->isCapturing(); }, 30000));
    ASSERT_EQ(samplesOf("c01"), ++enrolled) << snackText(enrolment).toStdString();
    EXPECT_EQ(snackText(enrolment), ::tr("Face sample saved", "चेहरा सेव हो गया"));
    hideSnack(enrolment);
    ASSERT_TRUE(
        spinUntil([&] { return enrolment->countText().startsWith(QString::number(enrolled) + " / 5"); }));
    takeScreenShot(*window, "face/road_enrolment", shot);

    // Attendance: the scan marks Aarav present.
    attendance().markStudent("c01", AttendanceStatus::absent);
    attendance().markStudent("c03", AttendanceStatus::absent);
    auto* scan = route<FaceAttendancePage>("/face_attendance", shot.windowSize());
    ASSERT_TRUE(scan);
    scan->_scanFace();
    capture(&shot, "face/road_attendance_camera");
    ASSERT_TRUE(spinUntil([&] { return !scan->isScanning(); }, 30000));
    EXPECT_EQ(attendance().state().statusOf("c01"), AttendanceStatus::present)
        << snackText(scan).toStdString();
    EXPECT_TRUE(scan->lastResultText().startsWith("✅ Aarav Sharma ("))
        << scan->lastResultText().toStdString();
    hideSnack(scan);
    takeScreenShot(*window, "face/road_attendance", shot);

    // The oral examiner calls Aarav or Priya (Rohan is absent) with Aarav's face at the camera: the check
    // passes for Aarav and fails for Priya. Checked again with Priya's face, it turns the other way.
    auto* exam = route<OralExamPage>("/oral_exam", shot.windowSize());
    ASSERT_TRUE(exam);
    exam->setFaceCheck(true);
    using enum OralExamPage::ConfirmState;
    // The camera page opens as the check starts: the photo is set before it.
    const auto check = [&](const char* photo, const ScreenShot* pictured) {
      ASSERT_TRUE(spinUntil([&] { return exam->confirmState() == checking; }));
      capture(pictured, "face/road_oral_exam_camera");
      ASSERT_TRUE(spinUntil([&] { return exam->confirmState() != checking; }, 30000));
      const bool same = (exam->currentStudent()->id == "c01") == (QString(photo) == "astronaut.png");
      EXPECT_EQ(exam->confirmState(), same ? matched : mismatch) << photo;
      takeScreenShot(*window, same ? "face/road_oral_exam_matched" : "face/road_oral_exam_mismatch", shot);
    };
    cameraShows("astronaut.png");
    exam->callStudent();
    check("astronaut.png", &shot);
    cameraShows("camera.png");
    exam->retryCamera();
    check("camera.png", nullptr);
    router->go("/settings");
    drainEvents();
  });
}

TEST_F(CameraRoad, WithoutACameraOrWithAMissingFileThePageSaysWhyAndOffersThePhotoFile) {
  std::optional<engine::CameraList> cameras;
  read(appPluginsProvider).find<engine::Camera>()->availableCameras([&](engine::CameraList l) {
    cameras = l;
  });
  ASSERT_TRUE(cameras.has_value());
  if (!cameras->cameras.isEmpty()) GTEST_SKIP() << "this machine has a camera";
  auto* scan = route<FaceAttendancePage>("/face_attendance");
  ASSERT_TRUE(scan);
  scan->_scanFace();
  CameraCapturePage* page = cameraPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->errorText(), "इस डिवाइस पर कोई कैमरा नहीं मिला।");
  EXPECT_TRUE(page->pickButton()->isVisible());
  EXPECT_FALSE(page->captureButton()->isVisible());
  page->finish(std::nullopt);
  ASSERT_TRUE(spinUntil([&] { return !scan->isScanning(); }));

  // A camera file that is not there: the platform's reason, after the page's own words.
  const QString gone = QDir(photoDir).filePath("gone.mp4");
  qputenv(plugins::kCameraFileVariable, gone.toUtf8());
  scan->_scanFace();
  page = cameraPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->errorText(), "कैमरा शुरू नहीं हो सका: the camera file " + gone + " was not found");
  EXPECT_TRUE(page->pickButton()->isVisible());
  page->finish(std::nullopt);
  EXPECT_TRUE(spinUntil([&] { return !scan->isScanning(); }));
}

}  // namespace
