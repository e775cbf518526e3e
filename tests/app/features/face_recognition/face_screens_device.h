#pragma once

// The face screens over the face matching device: a teacher of school s1 signed in, a class of three
// students in the cloud (and one of another class), no camera (the desktop), so every photo comes
// through the file picker, and the online model answering what a test scripts.
#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/routing/presentation/app_router.h"
#include "features/face_recognition/presentation/camera_capture_page.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "kit/router.h"

#include "camera_plugins.h"
#include "face_match_device.h"
#include "support/window_util.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QtTest/QTest>

#include <memory>

namespace face_test {

using namespace face_match_test;
using namespace lumora::test;

class FaceScreensDevice : public FaceMatchDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    std::vector<kit::Override> all = FaceMatchDevice::extraOverrides();
    all.push_back(fakes.plugins(false));
    return all;
  }

  void SetUp() override {
    FaceMatchDevice::SetUp();
    photoDir = freshDir("face-screens");
    signIn(UserRole::teacher);
    addClassStudent("c01", "Aarav Sharma", "01");
    addClassStudent("c02", "Priya Verma", "02");
    addClassStudent("c03", "Rohan Gupta", "03");
    addClassStudent("c09", "Kabir Khan", "01", "Class_9");
  }
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    FaceMatchDevice::TearDown();
  }

  // The session as a sign-in leaves it, and the person's own login as the caller the cloud's rules see.
  void signIn(UserRole role, const QString& school = "s1") {
    const QString email = UserRoleX::name(role).toLower() + "." + (school.isEmpty() ? "none" : school) + "@school.in";
    if (!m_logins.contains(email)) m_logins.insert(email, addAccount(email, "secret1", UserRoleX::name(role), school));
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
    AppUser user;
    user.uid = m_logins.value(email);
    user.name = "Asha Verma";
    user.role = role;
    user.schoolId = school;
    user.status = UserAccountStatus::approved;
    read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, user, false});
  }

  void addClassStudent(const QString& id, const QString& name, const QString& roll,
                       const QString& className = "Class_8", const QString& school = "s1") {
    await(db().doc("schools/" + school + "/students/" + id)
              .set(cloud::Map{{"schoolId", school},
                              {"name", name},
                              {"rollNumber", roll},
                              {"className", className},
                              {"section", "A"},
                              {"status", "approved"}}));
  }

  // The online model answers every request with `text`.
  void modelSays(const QString& text) {
    model.setHandler([text](const HttpRequestRecord&) { return modelAnswer(text); });
  }

  template <class P>
  P* show(P* page, QSize size = {1280, 720}) {
    window = showInWindow(page, size.width(), size.height());
    drainEvents(10);
    return page;
  }

  // The page of type P that `location` shows in the application's router, in a window of `size`.
  template <class P>
  P* route(const QString& location, QSize size = {1280, 720}) {
    if (!router) {
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
    }
    if (!window) window = showInWindow(router->view(), size.width(), size.height());
    window->resize(size);
    router->go(location);
    drainEvents(10);
    QWidget* top = router->currentPage();
    if (!top) return nullptr;
    if (auto* page = qobject_cast<P*>(top)) return page;
    return top->findChild<P*>();
  }

  // The camera page laid over the window, once it shows its error (no camera here).
  CameraCapturePage* cameraPage() {
    CameraCapturePage* found = nullptr;
    spinUntil([&] {
      for (CameraCapturePage* p : window->findChildren<CameraCapturePage*>()) {
        if (p->isVisible() && !p->isInitialising()) found = p;
      }
      return found != nullptr;
    });
    return found;
  }

  // Answers the open camera page with `photo` through the file picker, or leaves it without one.
  void answerCamera(const std::optional<QByteArray>& photo) {
    CameraCapturePage* page = cameraPage();
    ASSERT_TRUE(page);
    if (!photo) {
      page->finish(std::nullopt);
      return;
    }
    const QString path = QDir(photoDir).filePath("photo.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*photo);
    f.close();
    fakes.files->answer = path;
    QTest::mouseClick(page->pickButton()->button(), Qt::LeftButton);
  }

  QString snackText(QWidget* on) const {
    AppSnackBar* bar = AppSnackBar::current(on);
    return bar ? bar->text() : QString();
  }

  AttendanceNotifier& attendance() { return read(attendanceProvider); }
  bool rosterLoaded() {
    return spinUntil([&] {
      const QString className = read(selectedAttendanceClassProvider).state();
      return container->read(classRosterProvider, className).state().hasValue() &&
             !read(studentListProvider).isDemo;
    });
  }

  CameraPlugins fakes;
  QString photoDir;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;

 private:
  QMap<QString, QString> m_logins;  // e-mail: uid of the logins signed in so far
};

}  // namespace face_test
