// Pictures of the oral examiner (waiting, the face check, each banner, the scoreboard) in both languages at
// 1280x720 and on the smart board's 1920x1080, for a person to look at; each is checked for cut text too.
#include "../oral_exam_page_fixture.h"
#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace oral_exam_test;

class OralExamScreens : public OralExamPageTest {
 protected:
  void SetUp() override {
    OralExamPageTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

}  // namespace

TEST_F(OralExamScreens, Pictures) {
  forEachScreenShot([&](const ScreenShot& shot) {
    OralExamPage* page = openWith(4, {}, shot.windowSize());
    page->setFaceCheck(true);
    takeScreenShot(*window, "oral_exam_waiting", shot);
    const QString called = call(page);
    takeScreenShot(*page, "oral_exam_checking", shot);
    takeScreenShot(*window, "oral_exam_camera", shot);
    faces->next = {called, page->currentStudent()->name, 0.9, "embedding"};
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_matched", shot);
    page->markAnswer(true);
    drainEvents();
    const QString next = call(page);
    faces->next = {next == "c01" ? "c02" : "c01", "Priya Verma", 0.8, "perceptual"};
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_mismatch", shot);
    faces->next = FaceMatchResult::noMatch();
    button(page, "oralExamRetry")->button()->click();
    drainEvents();
    takePhoto(QByteArray("face"));
    takeScreenShot(*window, "oral_exam_unknown", shot);
    button(page, "oralExamAskAnyway")->button()->click();
    drainEvents();
    page->markAnswer(false);
    drainEvents();
    takeScreenShot(*window, "oral_exam_scoreboard", shot);
    // The next shot starts afresh.
    router->go("/attendance");
    drainEvents();
  });
}
