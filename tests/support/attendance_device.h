#pragma once

// Daily attendance on the app test device (app tests only): the local clock at 09:41 on 5 March 2025, a
// local database of its own for the sync queue, a network probe the test switches (offline at first, so
// that a submit's sync run ends at once), and ways to put a class's students into the cloud.
#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/attendance/attendance_provider.h"
#include "core/attendance/class_roster.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/database/sqlite/app_database.h"
#include "core/network/network_info.h"
#include "core/sync/sync_queue_service.h"
#include "kit/clock.h"
#include "kit/date_time.h"

#include "support/app_test_device.h"
#include "support/fake_network_info.h"

#include <QMap>
#include <QUuid>

#include <memory>
#include <vector>

namespace lumora::test {

class AttendanceDevice : public AppTestDevice {
 protected:
  void SetUp() override {
    clock.clock.setNowMicros(kit::LocalDateTime(2025, 3, 5, 9, 41, 7, 123).toUtcMicros());
    AppTestDevice::SetUp();
  }

  std::vector<kit::Override> extraOverrides() override {
    // The cloud stands for a project reached over the internet: offline, submitted days wait in the queue.
    return {appDatabaseProvider.overrideWithValue(m_database), networkInfoProvider.overrideWithValue(network),
            cloudReachabilityProvider.overrideWithValue(network)};
  }

  // A teacher of `school` signed in: the session as it stands after a sign-in (the cloud is not asked
  // for it), and the teacher's own login as the caller the cloud's rules see.
  void signInTeacher(const QString& school = "s1", kit::ProviderContainer* on = nullptr) {
    const QString email = "asha." + school + "@school.in";
    if (!m_teachers.contains(school)) m_teachers.insert(school, addAccount(email, "secret1", "teacher", school));
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
    AppUser user;
    user.uid = m_teachers.value(school);
    user.name = "Asha Verma";
    user.role = UserRole::teacher;
    user.schoolId = school;
    user.status = UserAccountStatus::approved;
    (on ? *on : *container)
        .read(authSessionProvider)
        .setState(AuthSessionState{AuthPhase::authenticated, user, false});
  }

  // A student document of school s1 as the student service writes one.
  void storeCloudStudent(const QString& id, const QString& name, const QString& roll,
                         const QString& className = "Class_8") {
    await(cloudApp->serverFirestore()
              .doc("schools/s1/students/" + id)
              .set(cloud::Map{{"schoolId", "s1"},
                              {"name", name},
                              {"rollNumber", roll},
                              {"className", className},
                              {"section", "A"},
                              {"status", "approved"}}));
  }

  // Runs the event loop until the class's roster has its value.
  bool rosterLoaded(const QString& className = "Class_8", kit::ProviderContainer* on = nullptr) {
    kit::ProviderContainer& c = on ? *on : *container;
    return spinUntil([&] { return c.read(classRosterProvider, className).state().hasValue(); });
  }

  // Holds every cloud call until the clock moves (a roster read still on its way).
  void holdCloud() { cloudApp->faults().setDelay(std::chrono::milliseconds(30)); }
  // Lets held cloud calls through, moving the clock, until the class's roster has its value.
  bool releaseCloud(const QString& className = "Class_8") {
    cloudApp->faults().setDelay(std::chrono::milliseconds(0));
    return spinUntil([&] {
      clock.clock.advance(std::chrono::milliseconds(10));
      return container->read(classRosterProvider, className).state().hasValue();
    });
  }

  AttendanceNotifier& attendance() { return read(attendanceProvider); }

  // Submits and waits for the submit and the sync run it starts.
  std::optional<QString> submit(kit::ProviderContainer* on = nullptr) {
    const std::optional<QString> failure =
        await((on ? *on : *container).read(attendanceProvider).submitAttendance());
    EXPECT_TRUE(settleBackgroundWork());
    return failure;
  }

  kit::ScopedFakeClock clock;
  std::shared_ptr<FakeNetworkInfo> network = std::make_shared<FakeNetworkInfo>(false);

 private:
  std::shared_ptr<AppDatabase> m_database = std::make_shared<AppDatabase>(
      freshDir("attendance-" + QUuid::createUuid().toString(QUuid::Id128)) + "/tessaro.db");
  QMap<QString, QString> m_teachers;  // school: uid of its teacher's login
};

}  // namespace lumora::test
