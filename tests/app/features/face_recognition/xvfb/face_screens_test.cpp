// Pictures of face attendance (after a scan, and its group dialog) and of face enrolment (the card with
// samples), in both languages at 1280x720 and on the smart board's 1920x1080; each is checked for cut
// text too.
#include "features/face_recognition/presentation/face_attendance_page.h"
#include "features/face_recognition/presentation/face_enrollment_page.h"

#include "../face_screens_device.h"
#include "support/open_dialogs.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace face_test;

// The base SetUp comes first, and on the offscreen platform the skip returns from SetUp, so
// neither the key nor the opt-in is set and the test body does not run.
class FaceScreens : public FaceScreensDevice {
 protected:
  void SetUp() override {
    FaceScreensDevice::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    useKey();
    optIn();
  }
};

TEST_F(FaceScreens, AttendanceAfterAScanAndTheGroupDialog) {
  // Aarav is the one student given a stored sample here, written before the roster is awaited and
  // shared by every shot below.
  storeProfile("c01", {{"embeddingRefs", cloud::Array{embeddingRefText(row(1))}}});
  ASSERT_TRUE(rosterLoaded());
  // An ASSERT inside this lambda returns from the lambda alone, so a failed shot does not by
  // itself end the test function.
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = route<FaceAttendancePage>("/face_attendance", shot.windowSize());
    ASSERT_TRUE(page);
    attendance().markStudent("c03", AttendanceStatus::late);
    // The scripted answer has to be in place before the scan starts; it names c01, while c03 was
    // marked late by hand just above.
    modelSays(R"({"studentId":"c01","studentName":"Aarav Sharma","confidence":0.87})");
    page->_scanFace();
    answerCamera(patternPhoto());
    ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }, 10000));
    // The result message is hidden so that it does not lie over the page in the picture.
    if (AppSnackBar* bar = AppSnackBar::current(page)) bar->hide();
    takeScreenShot(*window, "face/attendance", shot);

    modelSays(R"([{"studentId":"c01","confidence":0.91},{"studentId":"c02","confidence":0.78}])");
    page->_groupScan();
    answerCamera(patternPhoto());
    AppDialog* dialog = nullptr;
    // The condition assigns as it polls, so once the wait succeeds the pointer already holds the
    // open dialog.
    ASSERT_TRUE(spinUntil([&] { return (dialog = openDialog("faceGroup")) != nullptr; }, 10000));
    takeScreenShot(*dialog, "face/group_dialog", shot);
    // The group scan stays in progress while its dialog is open; the click closes it, and the wait
    // lets the scan end before the page is left.
    dialog->button(0)->click();
    ASSERT_TRUE(spinUntil([&] { return !page->isGroupScanning(); }));
    router->go("/settings");
    drainEvents();
  });
}

TEST_F(FaceScreens, EnrolmentCardWithSamples) {
  signIn(UserRole::principal);
  // The sample photos come from this server, which must outlive all the shots because each of them
  // opens the page again.
  HttpTestServer photos([](const HttpRequestRecord& r) {
    HttpReply reply;
    reply.contentType = "image/png";
    const int tint = r.path == "/a.png" ? 40 : 160;
    // The two photos differ in red alone: with x from 0 to 59, /a.png runs from 40 to 99 and the
    // other from 160 to 219, so no channel passes 255.
    reply.body =
        encodedPhoto(paintedImage(60, 60, [tint](int x, int y) { return qRgb(tint + x, 120 + y, 150); }));
    return reply;
  });
  // The profile is stored after the server starts because its image addresses are built from
  // baseUrl.
  storeProfile("c02",
               {{"embeddingRefs", cloud::Array{embeddingRefText(row(1)), embeddingRefText(row(0.9f, 0.1f))}},
                {"imageUrls", cloud::Array{photos.baseUrl() + "/a.png", photos.baseUrl() + "/b.png"}}});
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = route<FaceEnrollmentPage>("/face_enrollment?studentId=c02", shot.windowSize());
    ASSERT_TRUE(page);
    // The photos arrive over HTTP after the page is built, so the picture waits until both tiles
    // hold one.
    ASSERT_TRUE(spinUntil([&] { return page->findChildren<QWidget*>("faceSampleTile:photo").size() == 2; }));
    takeScreenShot(*window, "face/enrollment", shot);
    router->go("/settings");
    drainEvents();
  });
}

// A school without students: the empty message whole, in both languages and sizes.
TEST_F(FaceScreens, EnrolmentWithoutStudents) {
  signIn(UserRole::principal, "s2");
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = route<FaceEnrollmentPage>("/face_enrollment", shot.windowSize());
    ASSERT_TRUE(page);
    QWidget* empty = nullptr;
    // The message may not exist yet or may still be hidden, so both are checked on each poll.
    ASSERT_TRUE(spinUntil([&] {
      empty = page->findChild<QWidget*>("faceEnrollmentEmpty");
      return empty && empty->isVisible();
    }));
    takeScreenShot(*window, "face/enrollment_empty", shot);
    router->go("/settings");
    drainEvents();
  });
}

}  // namespace
