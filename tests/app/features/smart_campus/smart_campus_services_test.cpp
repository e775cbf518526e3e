// The energy analysis, the security assistant and the IoT hub: the fixed texts without a key or a
// model, the model's answers as asked, the severity table, the clip record of each event and the
// simulated connection test on a clock the test drives.
#include "smart_campus_fixture.h"

#include "core/messaging/server/message_outbox.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/cloud_app.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using namespace smart_campus_test;

class SmartCampusServices : public SmartCampusTest {
 protected:
  // Named in the order of their ids: the list comes in that order.
  void device(const QString& name, const QString& room, double daily) {
    put("energy_devices", {{"schoolId", "s1"}, {"name", name}, {"classroomId", room}, {"dailyKwh", daily}},
        QStringLiteral("d%1").arg(++m_devices));
  }
  int m_devices = 0;
};

TEST_F(SmartCampusServices, EnergyWithoutKeyGivesTheFixedInsight) {
  EnergyInsight none = await(energy().analyze("s1"));
  EXPECT_EQ(none.summary, "Total daily consumption: 0.0 kWh across 0 devices.");
  EXPECT_EQ(none.suggestions,
            QStringList({"Turn off smart boards after school hours.", "Set AC to 26°C to reduce peak load."}));
  EXPECT_TRUE(none.anomalies.isEmpty());
  device("Board", "lab_1", 20);
  device("Lab", "lab_1", 20.5);
  const EnergyInsight two = await(energy().analyze("s1"));
  EXPECT_EQ(two.summary, "Total daily consumption: 40.5 kWh across 2 devices.");
  EXPECT_EQ(two.anomalies, QStringList({"Lab uses 20.5 kWh/day (high)"}));
  EXPECT_TRUE(model.requests().isEmpty());
}

TEST_F(SmartCampusServices, EnergyAnswersOfTheModel) {
  useKey();
  device("Lab", "lab_1", 30);
  device("PCs", "lab_1", 2);
  device("Board", "class_8", 2.5);
  answer = [](const HttpRequestRecord&) {
    return modelAnswer("```json\n{\"summary\":\"High lab use\",\"suggestions\":[\"Sleep PCs\"],\"anomalies\":[]}\n```");
  };
  const EnergyInsight fenced = await(energy().analyze("s1"));
  EXPECT_EQ(fenced, (EnergyInsight{"High lab use", {"Sleep PCs"}, {}}));
  ASSERT_EQ(model.requests().size(), 1);
  EXPECT_TRUE(QString::fromUtf8(model.requests()[0].body)
                  .contains(R"(School energy data: total daily 34.5kWh, by classroom {\"lab_1\":32.0,\"class_8\":2.5}. Return JSON: )"))
      << model.requests()[0].body.toStdString();

  answer = [](const HttpRequestRecord&) { return modelAnswer("{\"suggestions\":[\"a\"]}"); };
  const EnergyInsight noSummary = await(energy().analyze("s1"));
  EXPECT_EQ(noSummary.summary, "Daily usage: 34.5 kWh");
  EXPECT_EQ(noSummary.anomalies, QStringList({"Lab uses 30.0 kWh/day (high)"}));

  answer = [](const HttpRequestRecord&) { return modelAnswer("Use less power."); };
  EXPECT_EQ(await(energy().analyze("s1")), (EnergyInsight{"Use less power.", {}, {"Lab uses 30.0 kWh/day (high)"}}));
  answer = [](const HttpRequestRecord&) { return modelAnswer("{\"summary\":5}"); };
  EXPECT_EQ(await(energy().analyze("s1")).summary, "{\"summary\":5}");
  answer = [](const HttpRequestRecord&) { return modelError(503, "UNAVAILABLE", "down"); };
  EXPECT_EQ(await(energy().analyze("s1")).summary, "Total daily consumption: 34.5 kWh across 3 devices.");
}

TEST_F(SmartCampusServices, EnergyFailsWhenTheDevicesCannotBeRead) {
  put("energy_devices", {{"dailyKwh", "lots"}});
  EXPECT_THROW(await(energy().analyze("s1")), std::runtime_error);
}

TEST_F(SmartCampusServices, SeverityTable) {
  using T = AiThreatType;
  using S = AiThreatSeverity;
  const std::pair<T, S> table[] = {{T::fire, S::critical},     {T::smoke, S::critical},
                                   {T::violence, S::critical}, {T::fight, S::high},
                                   {T::intrusion, S::high},    {T::unauthorizedEntry, S::high},
                                   {T::crowd, S::medium},      {T::restrictedArea, S::medium},
                                   {T::suspiciousActivity, S::low}};
  for (const auto& [type, severity] : table)
    EXPECT_EQ(AiSecurityAssistantService::_severityFor(type), severity) << SmartCampusNames::of(type).toStdString();
}

TEST_F(SmartCampusServices, SecurityEventWithoutKeyIsLoggedWithItsClip) {
  const std::optional<AiSecurityEvent> event = await(security().analyzeAndLog("s1", AiThreatType::fire));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->severity, AiThreatSeverity::critical);
  EXPECT_EQ(event->description, "AI detected Fire Detection on camera \"Main Gate Camera\". Review local NVR clip.");
  ASSERT_TRUE(event->localClipPath);
  // Under the camera's folder, not the school's.
  EXPECT_TRUE(event->localClipPath->contains("/TESSARO_CCTV/Main Gate Camera/clips/Main Gate Camera_"))
      << event->localClipPath->toStdString();
  EXPECT_TRUE(QFile::exists(*event->localClipPath));
  const auto stored = docs("ai_security_events");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].data().value("localClipPath").toString(), *event->localClipPath);
  EXPECT_EQ(stored[0].data().value("threatType").toString(), "fire");
}

TEST_F(SmartCampusServices, SecurityDescriptionsFromTheModel) {
  useKey();
  answer = [](const HttpRequestRecord&) { return modelError(503, "UNAVAILABLE", "down"); };
  EXPECT_EQ(await(security()._generateDescription(AiThreatType::intrusion)), "घुसपैठ — Main Gate Camera");
  answer = [](const HttpRequestRecord&) { return modelAnswer(""); };
  EXPECT_EQ(await(security()._generateDescription(AiThreatType::crowd)), "Crowd Detection detected on Main Gate Camera");
  answer = [](const HttpRequestRecord&) { return modelAnswer("Smoke at gate — धुआँ"); };
  EXPECT_EQ(await(security()._generateDescription(AiThreatType::smoke)), "Smoke at gate — धुआँ");
  EXPECT_TRUE(QString::fromUtf8(model.requests().back().body)
                  .contains("School CCTV security alert. Camera: Main Gate Camera. Threat: Smoke Detection. Context: "
                            "Live feed — school entrance. Write one sentence alert in English with brief Hindi phrase."));
}

TEST_F(SmartCampusServices, AlertReachesTheSchoolAdministratorsOnly) {
  const QString principalUid = addAccount("head@s1.in", "secret1", "principal", "s1");
  const QString adminUid = addAccount("office2@s1.in", "secret1", "teacherAdmin", "s1");
  addAccount("teacher@s1.in", "secret1", "teacher", "s1");
  addAccount("head@s2.in", "secret1", "principal", "s2");
  CloudFunctionsService& functions = read(cloudFunctionsServiceProvider);
  EXPECT_TRUE(await(functions.sendAiSecurityAlert("s1", "Fight Detection", "Fight at gate", "high")));
  const QList<OutboxMessage> sent = MessageOutbox(*cloudApp->serverStore()).messages("s1");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].title, "Fight Detection");
  EXPECT_EQ(sent[0].severity, "high");
  EXPECT_EQ(sent[0].channels, QStringList({"push", "sms", "whatsapp", "email"}));
  QStringList to;
  for (const OutboxRecipient& r : sent[0].recipients) to << r.id;
  // The fixture's own caller is a principal of s1 as well.
  EXPECT_TRUE(to.contains(principalUid) && to.contains(adminUid));
  EXPECT_EQ(to.size(), 3);

  // A principal of another school is refused, and says so.
  actAs("principal", "s2", "p2@s2.in");
  EXPECT_FALSE(await(functions.sendAiSecurityAlert("s1", "Fire Detection", "x", "critical")));
  EXPECT_EQ(MessageOutbox(*cloudApp->serverStore()).messages("s1").size(), 1);
}

TEST_F(SmartCampusServices, IotAddressesAndSimulatedPing) {
  const IotDevice gps{"d1", "GPS Tracker Bus-001", IotDeviceCategory::gps, IotProtocol::mqtt, true};
  const IotDevice meter{"zz", "Meter", IotDeviceCategory::smartMeter, IotProtocol::webSocket, false};
  EXPECT_EQ(hub().endpointFor(gps), "mqtt://h:1883/gps/d1");
  EXPECT_EQ(hub().endpointFor(meter), "wss://h/ws/smartMeter");

  kit::ScopedFakeClock fake;
  std::optional<IotConnectionResult> connected;
  kit::detached([](IotHubService& h, IotDevice d, std::optional<IotConnectionResult>& out) -> QCoro::Task<> {
    out = co_await h.pingDevice(d);
  }(hub(), gps, connected));
  drainEvents(5);
  fake.clock.advance(std::chrono::milliseconds(299));
  drainEvents(5);
  EXPECT_FALSE(connected);
  fake.clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(spinUntil([&] { return connected.has_value(); }, 1000));
  EXPECT_EQ(*connected, (IotConnectionResult{42, "Connected"}));

  std::optional<IotConnectionResult> offline;
  kit::detached([](IotHubService& h, IotDevice d, std::optional<IotConnectionResult>& out) -> QCoro::Task<> {
    out = co_await h.pingDevice(d);
  }(hub(), meter, offline));
  fake.clock.advance(std::chrono::milliseconds(300));
  ASSERT_TRUE(spinUntil([&] { return offline.has_value(); }, 1000));
  EXPECT_EQ(*offline, (IotConnectionResult{std::nullopt, "Device offline"}));
}

}  // namespace
