// Pictures of the face camera page where no camera starts (its error view with the photo-file button)
// and with a started camera, in both languages at 1280x720 and on the smart board's 1920x1080.
#include "features/face_recognition/presentation/camera_capture_page.h"

#include "../camera_plugins.h"
#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/started_task.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace lumora::test;

class CameraScreens : public AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override { return {fakes.plugins(true)}; }
  void SetUp() override {
    AppTestDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
  void TearDown() override {
    window.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  void picture(const QString& name, const ScreenShot& shot) {
    window = std::make_unique<QWidget>();
    window->resize(shot.windowSize());
    window->show();
    StartedTask<std::optional<QByteArray>> task(
        openFaceCamera(window.get(), *container,
                       ::tr("Attendance — student faces the camera", "हाज़िरी — बच्चा कैमरे के सामने आए")));
    drainEvents(10);
    takeScreenShot(*window, "face/" + name, shot);
    window.reset();
    ASSERT_TRUE(task.finish());
  }

  face_test::CameraPlugins fakes;
  std::unique_ptr<QWidget> window;
};

TEST_F(CameraScreens, ErrorViewAndLiveView) {
  forEachScreenShot([&](const ScreenShot& shot) {
    fakes.camera->cameras = {};
    picture("camera_error", shot);
    fakes.camera->cameras = {FakeCamera::camera(engine::CameraLensDirection::front)};
    picture("camera_live", shot);
  });
}

}  // namespace
