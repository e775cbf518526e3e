// The smart-campus screens: the tiles each role may open, the energy figures, device dialog and
// analysis, the security detection with its alert and resolve step, the IoT addresses and test, and
// the counters and rows of the device health screen.
#include "smart_campus_pages_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

using namespace smart_campus_test;

// Adds nothing to the fixture; it only gives these tests their own suite name.
class SmartCampusPages : public SmartCampusPagesTest {};

TEST_F(SmartCampusPages, PrincipalHubHasAllFourTiles) {
  signIn("principal");
  ASSERT_TRUE(open("/smart_campus"));
  EXPECT_EQ(tiles(), QStringList({"tile:/ai_security", "tile:/device_health", "tile:/energy", "tile:/iot"}));
}

TEST_F(SmartCampusPages, EnergyDevicesDialogAndAnalysis) {
  signIn("principal");
  auto* page = openAs<EnergyManagementPage>("/energy");
  ASSERT_TRUE(page);
  // The list arrives through a live feed, so the four starting devices have to be waited for. The
  // figures below are their totals.
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 4; }));
  drainEvents(5);
  EXPECT_EQ(textOf(page, "dailyFigureValue"), "16.7");
  EXPECT_EQ(textOf(page, "monthlyFigureValue"), "383.0");

  // A typed text that is no number stores 0.
  AppDialog* dialog = page->openDeviceDialog();
  ASSERT_TRUE(dialog);
  // The spaces are there on purpose: the device is looked up below as "Lab 2 PCs", so the name
  // must be trimmed when saved. " 12.5 " does the same for numbers.
  dialog->findChild<TextField*>("deviceNameFieldBox")->setText("  Lab 2 PCs ");
  dialog->findChild<TextField*>("placeFieldBox")->setText("lab_1");
  dialog->findChild<TextField*>("dailyFieldBox")->setText("abc");
  dialog->findChild<TextField*>("monthlyFieldBox")->setText(" 12.5 ");
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 5; }));
  // If the name is not found, added keeps its defaults and the monthly check of 12.5 fails.
  EnergyDevice added;
  for (const EnergyDevice& d : page->shown()) {
    if (d.name == "Lab 2 PCs") added = d;
  }
  EXPECT_EQ(added.dailyKwh, 0.0);
  EXPECT_EQ(added.monthlyKwh, 12.5);
  // The dialog's type was not touched, so lights is its default.
  EXPECT_EQ(added.type, EnergyDeviceType::lights);
  drainEvents(5);
  // Two "lab_1" devices make one classroom row.
  QStringList rooms;
  for (QLabel* l : page->findChildren<QLabel*>("classroomId")) rooms << l->text();
  EXPECT_EQ(rooms.count("lab_1"), 1);

  page->analyze();
  ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
  ASSERT_TRUE(page->insight());
  // The new device uses 0.0 kWh a day, so the total stays 16.7 while the count rises from 4 to 5.
  // The test saves no model key, and the summary is a computed sentence, not the server's "fine".
  EXPECT_EQ(page->insight()->summary, "Total daily consumption: 16.7 kWh across 5 devices.");

  page->deleteDevice(added.id);
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 4; }));
}

TEST_F(SmartCampusPages, EnergyAnalysisOfUnreadableDevicesShowsTheErrorAndEnds) {
  signIn("principal");
  // Text where a number belongs makes the device unreadable. It is stored before the page opens,
  // so the analysis is sure to meet it.
  put("energy_devices", {{"dailyKwh", "lots"}});
  auto* page = openAs<EnergyManagementPage>("/energy");
  ASSERT_TRUE(page);
  page->analyze();
  // The busy state has to end on failure too, or the page would stay locked in its analysis.
  ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
  drainEvents(5);
  EXPECT_TRUE(textOf(page, "insightSummary").startsWith("Error: ")) << textOf(page, "insightSummary").toStdString();
}

TEST_F(SmartCampusPages, SecurityDetectionAlertAndResolve) {
  signIn("principal");
  auto* page = openAs<AiSecurityAssistantPage>("/ai_security");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->threatBox()->comboBox()->itemText(0), "Unauthorized Entry / अनधिकृत प्रवेश");
  // The starting choice is not the first entry of the box, so the page must set it itself.
  EXPECT_EQ(page->chosen(), AiThreatType::suspiciousActivity);
  EXPECT_TRUE(page->findChild<QWidget*>("noEvents")->isVisibleTo(page));
  // Fire, as the user picks it.
  page->threatBox()->comboBox()->setCurrentIndex(7);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // emits it by hand.
  emit page->threatBox()->comboBox()->activated(7);
  EXPECT_EQ(page->chosen(), AiThreatType::fire);
  page->analyze();
  ASSERT_TRUE(spinUntil([this] { return snack() == AiSecurityAssistantPage::kSent; }));
  // The event reaches the list through the live feed, separately from the snack bar, so it gets
  // its own wait.
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 1; }));
  EXPECT_EQ(page->shown()[0].severity, AiThreatSeverity::critical);
  EXPECT_EQ(page->shown()[0].threatType, AiThreatType::fire);

  drainEvents(5);
  auto* resolve = page->findChild<QAbstractButton*>("resolveButton");
  ASSERT_TRUE(resolve);
  resolve->click();
  // The list is checked for being empty before [0] is read, as the predicate runs again and again
  // while the feed updates.
  ASSERT_TRUE(spinUntil([page] { return !page->shown().isEmpty() && page->shown()[0].isResolved; }));
  drainEvents(5);
  // Resolving replaces the row's button with the resolved label, so the resolve pointer must not
  // be used from here on.
  EXPECT_FALSE(page->findChild<QAbstractButton*>("resolveButton"));
  EXPECT_TRUE(page->findChild<QLabel*>("eventResolved"));
}

TEST_F(SmartCampusPages, FailingAlertSaysSo) {
  signIn("principal");
  // Registered before the page opens, so that the alert sent by analyze() meets the failing
  // handler.
  cloudApp->functions().registerHandler("sendAiSecurityAlert", [](const cloud::CallContext&, const cloud::Value&)
                                                                   -> QCoro::Task<cloud::Map> {
    throw cloud::CloudException("unavailable", "down", 503);
    // Never reached, but it makes the lambda a coroutine, so the exception travels in the returned
    // task instead of being thrown out of the call itself.
    co_return cloud::Map{};
  });
  auto* page = openAs<AiSecurityAssistantPage>("/ai_security");
  ASSERT_TRUE(page);
  page->analyze();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "अलर्ट नहीं भेजा जा सका (कनेक्शन जाँचें)");
  // The event is stored even though the alert could not be sent, so a lost connection does not
  // lose the detection.
  EXPECT_TRUE(spinUntil([page] { return page->shown().size() == 1; }));
}

TEST_F(SmartCampusPages, IotDevicesAndTheirTest) {
  signIn("principal");
  auto* page = openAs<IotIntegrationPage>("/iot");
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 3; }));
  drainEvents(5);
  for (const IotDevice& d : page->shown()) {
    const QString lines = textOf(page, "iotDevice_" + d.id + "Lines");
    // The host "h" comes from the fixture. MQTT addresses end in the device's own id, while the
    // WebSocket address ends in the kind of device.
    if (d.protocol == IotProtocol::mqtt) EXPECT_TRUE(lines.endsWith("mqtt://h:1883/gps/" + d.id)) << lines.toStdString();
    if (d.protocol == IotProtocol::webSocket) EXPECT_TRUE(lines.endsWith("wss://h/ws/smartMeter")) << lines.toStdString();
  }
  for (const IotDevice& d : page->shown()) {
    if (d.protocol != IotProtocol::mqtt) continue;
    page->testDevice(d.id);
    ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "Connected (42 ms)");
  }
  // A result without a latency is shown as 0 ms beside its message.
  EXPECT_EQ(IotIntegrationPage::resultText({std::nullopt, "Device offline"}), "Device offline (0 ms)");
}

TEST_F(SmartCampusPages, HubShowsTheScreensTheRoleMayOpen) {
  signIn("teacher");
  ASSERT_TRUE(open("/smart_campus"));
  EXPECT_EQ(tiles(), QStringList({"tile:/device_health"}));
  // The page is closed before signing out, so it does not have to react to its user disappearing.
  window.reset();
  router.reset();
  await(container->read(authSessionProvider).signOut());
  signIn("student");
  ASSERT_TRUE(open("/smart_campus"));
  // The hub itself still opens for a student; it just has no tiles.
  EXPECT_EQ(tiles(), QStringList());
}

TEST_F(SmartCampusPages, SampleDevicesAndTheirRows) {
  // The hour has no leading zero but the minutes keep two digits: 9 and 5 give "9:05".
  EXPECT_EQ(DeviceHealthPage::lastSeenText(kit::LocalDateTime(2026, 3, 5, 9, 5)), "9:05");
  EXPECT_EQ(DeviceHealthPage::lastSeenText(kit::LocalDateTime(2026, 3, 5, 14, 30)), "14:30");
  signIn("principal");
  auto* page = qobject_cast<DeviceHealthPage*>(open("/device_health"));
  ASSERT_TRUE(page);
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 4; }));
  // The three counts are online, warning and offline, in the order of the counter labels checked
  // below.
  EXPECT_EQ(DeviceHealthPage::countsOf(page->shown()), (DeviceHealthPage::Counts{2, 1, 1}));
  drainEvents(5);
  EXPECT_EQ(textOf(page, "onlineCounterCount"), "2");
  EXPECT_EQ(textOf(page, "warningCounterCount"), "1");
  EXPECT_EQ(textOf(page, "offlineCounterCount"), "1");

  // Written while the page is open, so the fifth row has to come through the live feed.
  put("smart_device_health", {{"name", "Hot PC"}, {"status", "critical"}, {"storageUsedPercent", 92.4}});
  ASSERT_TRUE(spinUntil([page] { return page->shown().size() == 5; }));
  drainEvents(5);
  // The status "critical" raises the first count from 2 to 3 and leaves the warning and offline
  // counts alone.
  EXPECT_EQ(DeviceHealthPage::countsOf(page->shown()), (DeviceHealthPage::Counts{3, 1, 1}));
  QStringList storage;
  for (QLabel* l : page->findChildren<QLabel*>("deviceStorage")) storage << l->text();
  // The stored 92.4 is shown as a whole number, "92%".
  EXPECT_TRUE(storage.contains("Storage: 92%")) << storage.join(", ").toStdString();
}

}  // namespace
