// The smart-campus records as stored and the store over them: fallbacks of unknown names, the sample
// rows of an empty collection, the newest-first threat list, the resolve step and the merging update.
#include "smart_campus_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace smart_campus_test;

class SmartCampusStore : public SmartCampusTest {};

TEST_F(SmartCampusStore, EnergySamplesOnlyForAnEmptyCollection) {
  await(store().seedEnergyDevices("s1"));
  const SmartCampusFeed<EnergyDevice> seeded = first(store().watchEnergyDevices("s1"));
  ASSERT_FALSE(seeded.error);
  QStringList names;
  for (const EnergyDevice& d : seeded.items) names << d.name;
  names.sort();
  EXPECT_EQ(names, QStringList({"Class 8 Smart Board", "Computer Lab", "Corridor Lights", "Principal Office AC"}));
  // A second opening (or a school with any document) adds nothing.
  await(store().seedEnergyDevices("s1"));
  EXPECT_EQ(docs("energy_devices").size(), 4u);

  await(db().doc("schools/s2/energy_devices/one").set(cloud::Map{{"name", "Mine"}}));
  actAs("principal", "s2", "p2@school.in");
  await(store().seedEnergyDevices("s2"));
  EXPECT_EQ(await(db().collection("schools/s2/energy_devices").get()).docs().size(), 1u);
}

TEST_F(SmartCampusStore, StoredValuesReadWithTheirFallbacks) {
  put("energy_devices", {{"name", "Fan"}, {"dailyKwh", 3}, {"type", "heater"}}, "e1");
  const SmartCampusFeed<EnergyDevice> energy = first(store().watchEnergyDevices("s1"));
  ASSERT_EQ(energy.items.size(), 1);
  EXPECT_DOUBLE_EQ(energy.items[0].dailyKwh, 3.0);
  EXPECT_DOUBLE_EQ(energy.items[0].monthlyKwh, 0.0);
  EXPECT_EQ(energy.items[0].type, EnergyDeviceType::lights);
  EXPECT_EQ(energy.items[0].id, "e1");

  put("smart_device_health", {{"name", "X"}, {"status", "melting"}, {"type", "toaster"}});
  const SmartCampusFeed<SmartDeviceHealth> health = first(store().watchDeviceHealth("s1"));
  ASSERT_EQ(health.items.size(), 1);
  EXPECT_EQ(health.items[0].status, DeviceHealthStatus::online);
  EXPECT_EQ(health.items[0].type, SmartDeviceType::pc);
  EXPECT_EQ(health.items[0].storageUsedPercent, std::nullopt);
  // No "lastSeen": the time of reading.
  EXPECT_LE(std::abs(health.items[0].lastSeen.toUtcMicros() - kit::LocalDateTime::now().toUtcMicros()), 60'000'000);

  put("iot_devices", {{"name", "Odd"}, {"protocol", "carrierPigeon"}, {"category", "lamp"}, {"endpoint", "x://y"}},
      "d9");
  const SmartCampusFeed<IotDevice> iot = first(store().watchIotDevices("s1"));
  ASSERT_EQ(iot.items.size(), 1);
  EXPECT_EQ(iot.items[0].protocol, IotProtocol::restApi);
  EXPECT_EQ(iot.items[0].category, IotDeviceCategory::sensor);
  EXPECT_EQ(hub().endpointFor(iot.items[0]), "https://api.h/iot/v1/sensor/d9");

  put("ai_security_events", {{"severity", "apocalyptic"}, {"threatType", "alien"},
                             {"detectedAt", cloud::Timestamp::now()}});
  const SmartCampusFeed<AiSecurityEvent> events = first(store().watchAiSecurityEvents("s1"));
  ASSERT_EQ(events.items.size(), 1);
  EXPECT_EQ(events.items[0].severity, AiThreatSeverity::medium);
  EXPECT_EQ(events.items[0].threatType, AiThreatType::suspiciousActivity);
}

TEST_F(SmartCampusStore, AValueOfAnotherKindFailsTheList) {
  put("energy_devices", {{"name", 7}});
  const SmartCampusFeed<EnergyDevice> feed = first(store().watchEnergyDevices("s1"));
  EXPECT_TRUE(feed.error.has_value());
  EXPECT_TRUE(feed.items.isEmpty());
}

TEST_F(SmartCampusStore, ThreatListHoldsTheFiftyNewestWithATime) {
  const qint64 base = cloud::Timestamp::now().micros;
  for (int i = 0; i < 60; ++i) {
    put("ai_security_events", {{"description", QString::number(i)}, {"detectedAt", cloud::Timestamp{base + i * 1000}}});
  }
  put("ai_security_events", {{"description", "no time"}});
  const SmartCampusFeed<AiSecurityEvent> feed = first(store().watchAiSecurityEvents("s1"));
  ASSERT_EQ(feed.items.size(), 50);
  EXPECT_EQ(feed.items.front().description, "59");
  EXPECT_EQ(feed.items.back().description, "10");
  for (const AiSecurityEvent& e : feed.items) EXPECT_NE(e.description, "no time");
}

TEST_F(SmartCampusStore, ResolvingChangesOnlyTheFlagAndUpdatesMerge) {
  AiSecurityEvent event;
  event.schoolId = "s1";
  event.cameraId = "Main Gate Camera";
  event.description = "Smoke near lab";
  event.detectedAt = kit::LocalDateTime(2026, 3, 5, 9, 5, 0);
  const QString id = await(store().saveAiSecurityEvent(event));
  const cloud::Map before = await(db().doc("schools/s1/ai_security_events/" + id).get()).data();
  EXPECT_EQ(before.value("storagePolicy").toString(), "local_first_no_full_video_upload");
  EXPECT_TRUE(before.value("snapshotUrl").isNull());
  await(store().resolveAiEvent("s1", id));
  cloud::Map after = await(db().doc("schools/s1/ai_security_events/" + id).get()).data();
  EXPECT_TRUE(after.value("isResolved").toBool());
  after.insert("isResolved", false);
  EXPECT_EQ(after, before);

  put("energy_devices", {{"name", "Old"}, {"schoolId", "s1"}, {"installedBy", "Ravi"}}, "e1");
  EnergyDevice device = first(store().watchEnergyDevices("s1")).items.value(0);
  await(store().updateEnergyDevice(device.copyWith("lab_2", "New", EnergyDeviceType::fans, 1.5, 30)));
  const cloud::Map merged = await(db().doc("schools/s1/energy_devices/e1").get()).data();
  EXPECT_EQ(merged.value("installedBy").toString(), "Ravi");
  EXPECT_EQ(merged.value("name").toString(), "New");
  EXPECT_EQ(merged.value("type").toString(), "fans");
}

TEST_F(SmartCampusStore, HealthAndIotSamples) {
  await(store().seedDeviceHealth("s1"));
  await(store().seedIotDevices("s1"));
  int offline = 0;
  for (const cloud::DocumentSnapshot& d : docs("smart_device_health")) {
    const bool isOffline = d.data().value("status").toString() == "offline";
    offline += isOffline;
    EXPECT_EQ(d.data().value("issueMessage").isNull(), !isOffline) << d.data().value("name").toString().toStdString();
  }
  EXPECT_EQ(offline, 1);
  QStringList endpoints;
  for (const cloud::DocumentSnapshot& d : docs("iot_devices")) endpoints << d.data().value("endpoint").toString();
  endpoints.sort();
  EXPECT_EQ(endpoints, QStringList({"https://api.h/iot/rfid/gate", "mqtt://h:1883/gps/bus_001", "wss://h/ws/energy"}));
}

TEST_F(SmartCampusStore, AnIdThatIsNoPathSegmentIsRefused) {
  EXPECT_THROW(store().watchEnergyDevices("s1/../s2"), std::invalid_argument);
  EXPECT_THROW(await(store().resolveAiEvent("s1", "../x")), std::invalid_argument);
}

}  // namespace
