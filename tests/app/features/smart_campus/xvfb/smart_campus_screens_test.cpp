// Pictures of the smart-campus hub, energy management with its device dialog, the AI security assistant,
// IoT integration and device health in both languages at 1280x720 and on the smart board's 1920x1080,
// for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../smart_campus_pages_fixture.h"

#include "support/screen_shots.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace smart_campus_test;

class SmartCampusScreens : public SmartCampusPagesTest {
 protected:
  void SetUp() override {
    SmartCampusPagesTest::SetUp();
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
  }
};

TEST_F(SmartCampusScreens, AllFivePages) {
  signIn("principal");
  await(store().seedDeviceHealth("s1"));
  await(store().seedIotDevices("s1"));
  await(store().seedEnergyDevices("s1"));
  put("energy_devices", {{"schoolId", "s1"}, {"name", "विज्ञान प्रयोगशाला के सभी कंप्यूटर और प्रोजेक्टर"},
                         {"classroomId", "lab_1"}, {"type", "projector"}, {"dailyKwh", 24.5}, {"monthlyKwh", 530}});
  AiSecurityEvent resolved;
  resolved.schoolId = "s1";
  resolved.threatType = AiThreatType::crowd;
  resolved.severity = AiThreatSeverity::medium;
  resolved.description = "Crowd gathering near the main gate after the bell — मुख्य द्वार पर भीड़, कृपया स्टाफ भेजें और "
                         "छात्रों को कक्षा में वापस भेजें ताकि रास्ता साफ रहे।";
  resolved.snapshotUrl = "http://nvr.local/snap/1.jpg";
  resolved.isResolved = true;
  resolved.detectedAt = kit::LocalDateTime::now();
  await(store().saveAiSecurityEvent(resolved));
  await(security().analyzeAndLog("s1", AiThreatType::fire));
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* energy = openAs<EnergyManagementPage>("/energy", shot.windowSize());
    ASSERT_TRUE(energy);
    energy->analyze();
    ASSERT_TRUE(spinUntil([energy] { return !energy->busy(); }));
    takeScreenShot(*window, "smart_campus/energy", shot);
    AppDialog* dialog = energy->openDeviceDialog(energy->shown().value(0).id);
    ASSERT_TRUE(dialog);
    drainEvents(5);
    takeScreenShot(*dialog, "smart_campus/energy_dialog", shot);
    dialog->button(0)->click();
    drainEvents();
    ASSERT_TRUE(open("/ai_security", shot.windowSize()));
    takeScreenShot(*window, "smart_campus/ai_security", shot);
    ASSERT_TRUE(open("/iot", shot.windowSize()));
    takeScreenShot(*window, "smart_campus/iot", shot);
    ASSERT_TRUE(open("/smart_campus", shot.windowSize()));
    takeScreenShot(*window, "smart_campus/hub", shot);
    auto* page = qobject_cast<DeviceHealthPage*>(open("/device_health", shot.windowSize()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 4; }));
    takeScreenShot(*window, "smart_campus/device_health", shot);
  });
}

}  // namespace
