/*
 * Turns smart-campus cloud documents into typed records and back. Enum values go through constant
 * tables that pair each member with its stored text; reading and writing share a table, so what
 * toFirestore writes, fromFirestore reads back as the same member. Reading goes through a
 * DocumentReader, and absent fields become a default or stay an empty optional. The display labels
 * are separate from the stored names and can be reworded without touching stored data.
 */
#include "features/smart_campus/domain/smart_campus_models.h"

#include "core/cloud/document_reader.h"

#include <array>
#include <utility>

namespace {

// Walks the table and compares whole strings, case included. "fire" gives AiThreatType::fire,
// while "Fire" matches no row and gives the caller's fallback. An unknown name is therefore not an
// error, which lets a document with a newer or misspelt name still load.
template <class E, std::size_t N>
E smartCampusEnumFrom(const std::array<std::pair<E, const char*>, N>& names, const std::optional<QString>& stored,
                      E fallback) {
  // Has to come before the loop, which dereferences the optional.
  if (!stored) return fallback;
  for (const auto& [value, name] : names) {
    if (*stored == QLatin1String(name)) return value;
  }
  return fallback;
}

// The reverse lookup, used when writing and wherever a stored name is needed as a key. It relies
// on the table having a row for the value and on the table not being empty, because front() is
// taken below.
template <class E, std::size_t N>
QString smartCampusNameOf(const std::array<std::pair<E, const char*>, N>& names, E value) {
  for (const auto& [v, name] : names) {
    if (v == value) return QString::fromLatin1(name);
  }
  // Reached when a value has no row. It yields the first row's name, not the reading fallback: a
  // threat type without a row would be stored as "unauthorizedEntry", though unknown text reads as
  // suspiciousActivity. Add the row together with the enum member.
  return QString::fromLatin1(names.front().second);
}

using ET = EnergyDeviceType;
// These strings are the storage format. Changing one makes documents already stored under the old
// text read as the fallback. The array size must equal the number of rows: a larger size would
// leave a trailing pair with a null name, a smaller one does not compile.
constexpr std::array<std::pair<ET, const char*>, 6> kEnergyTypeNames{{{ET::smartBoard, "smartBoard"},
                                                                      {ET::computer, "computer"},
                                                                      {ET::projector, "projector"},
                                                                      {ET::lights, "lights"},
                                                                      {ET::fans, "fans"},
                                                                      {ET::airConditioner, "airConditioner"}}};
using ST = SmartDeviceType;
// Has its own "smartBoard" row, independent of the energy table, so a change to one does not carry
// over to the other.
constexpr std::array<std::pair<ST, const char*>, 5> kSmartTypeNames{{{ST::smartBoard, "smartBoard"},
                                                                     {ST::pc, "pc"},
                                                                     {ST::tablet, "tablet"},
                                                                     {ST::printer, "printer"},
                                                                     {ST::cctvCamera, "cctvCamera"}}};
using HS = DeviceHealthStatus;
constexpr std::array<std::pair<HS, const char*>, 4> kHealthNames{
    {{HS::online, "online"}, {HS::offline, "offline"}, {HS::warning, "warning"}, {HS::critical, "critical"}}};
using IC = IotDeviceCategory;
constexpr std::array<std::pair<IC, const char*>, 5> kCategoryNames{{{IC::rfid, "rfid"},
                                                                    {IC::gps, "gps"},
                                                                    {IC::sensor, "sensor"},
                                                                    {IC::smartMeter, "smartMeter"},
                                                                    {IC::biometric, "biometric"}}};
using IP = IotProtocol;
constexpr std::array<std::pair<IP, const char*>, 3> kProtocolNames{
    {{IP::mqtt, "mqtt"}, {IP::restApi, "restApi"}, {IP::webSocket, "webSocket"}}};
using TT = AiThreatType;
// Row order matters here beyond lookup: allAiThreatTypes copies it, and so the threat picker lists
// its choices in this order.
constexpr std::array<std::pair<TT, const char*>, 9> kThreatNames{{{TT::unauthorizedEntry, "unauthorizedEntry"},
                                                                  {TT::intrusion, "intrusion"},
                                                                  {TT::restrictedArea, "restrictedArea"},
                                                                  {TT::suspiciousActivity, "suspiciousActivity"},
                                                                  {TT::violence, "violence"},
                                                                  {TT::fight, "fight"},
                                                                  {TT::crowd, "crowd"},
                                                                  {TT::fire, "fire"},
                                                                  {TT::smoke, "smoke"}}};
using SV = AiThreatSeverity;
// Severity names also travel outside the documents, as the severity argument of the security
// alert.
constexpr std::array<std::pair<SV, const char*>, 4> kSeverityNames{
    {{SV::low, "low"}, {SV::medium, "medium"}, {SV::high, "high"}, {SV::critical, "critical"}}};

// Reads a time field that callers can use without checking for absence. With no stored time the
// result differs from one reading to the next, so two reads of the same document need not give
// equal records.
kit::LocalDateTime smartCampusTimeOr(const DocumentReader& read, const QString& key) {
  const std::optional<cloud::Timestamp> stamp = read.timestamp(key);
  return stamp ? kit::LocalDateTime::fromMicrosSinceEpoch(stamp->micros) : kit::LocalDateTime::now();
}

}  // namespace

namespace SmartCampusNames {
// One overload per enum picks the matching table from the argument's type, so callers never name a
// table. A new stored enum needs its table and an overload here.
QString of(EnergyDeviceType v) { return smartCampusNameOf(kEnergyTypeNames, v); }
QString of(SmartDeviceType v) { return smartCampusNameOf(kSmartTypeNames, v); }
QString of(DeviceHealthStatus v) { return smartCampusNameOf(kHealthNames, v); }
QString of(IotDeviceCategory v) { return smartCampusNameOf(kCategoryNames, v); }
QString of(IotProtocol v) { return smartCampusNameOf(kProtocolNames, v); }
QString of(AiThreatType v) { return smartCampusNameOf(kThreatNames, v); }
QString of(AiThreatSeverity v) { return smartCampusNameOf(kSeverityNames, v); }
}  // namespace SmartCampusNames

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It is written out by hand, apart from kEnergyTypeNames, so a new member has to be
// added in both places.
const QList<EnergyDeviceType>& allEnergyDeviceTypes() {
  static const QList<EnergyDeviceType> all{ET::smartBoard, ET::computer, ET::projector,
                                           ET::lights,     ET::fans,     ET::airConditioner};
  return all;
}

const QList<AiThreatType>& allAiThreatTypes() {
  // Filled from the name table by a lambda that runs once, so a new threat row appears here
  // without further change.
  static const QList<AiThreatType> all = [] {
    QList<AiThreatType> out;
    for (const auto& entry : kThreatNames) out << entry.first;
    return out;
  }();
  return all;
}

// Text for display, never for storage. Without a default case, a compiler that checks enum
// switches can point out a member that has no label.
QString energyDeviceTypeLabel(EnergyDeviceType type) {
  switch (type) {
    case ET::smartBoard: return QStringLiteral("Smart Board");
    case ET::computer: return QStringLiteral("Computer");
    case ET::projector: return QStringLiteral("Projector");
    case ET::lights: return QStringLiteral("Lights");
    case ET::fans: return QStringLiteral("Fans");
    case ET::airConditioner: return QStringLiteral("Air Conditioner");
  }
  // Covers a value outside the listed cases and agrees with the member that unknown stored text
  // reads as.
  return QStringLiteral("Lights");
}

// Serves as both half of the picker's label and the title of the alert, so rewording a line
// changes what recipients of the alert see too.
QString aiThreatEnglishLabel(AiThreatType type) {
  switch (type) {
    case TT::unauthorizedEntry: return QStringLiteral("Unauthorized Entry");
    case TT::intrusion: return QStringLiteral("Intrusion");
    case TT::restrictedArea: return QStringLiteral("Restricted Area");
    case TT::suspiciousActivity: return QStringLiteral("Suspicious Activity");
    case TT::violence: return QStringLiteral("Violence");
    case TT::fight: return QStringLiteral("Fight Detection");
    case TT::crowd: return QStringLiteral("Crowd Detection");
    case TT::fire: return QStringLiteral("Fire Detection");
    case TT::smoke: return QStringLiteral("Smoke Detection");
  }
  return QStringLiteral("Suspicious Activity");
}

// Hindi counterpart of aiThreatEnglishLabel. Keep the two switches in step, since the page prints
// both labels side by side.
QString aiThreatHindiLabel(AiThreatType type) {
  switch (type) {
    case TT::unauthorizedEntry: return QStringLiteral("अनधिकृत प्रवेश");
    case TT::intrusion: return QStringLiteral("घुसपैठ");
    case TT::restrictedArea: return QStringLiteral("प्रतिबंधित क्षेत्र");
    case TT::suspiciousActivity: return QStringLiteral("संदिग्ध गतिविधि");
    case TT::violence: return QStringLiteral("हिंसा");
    case TT::fight: return QStringLiteral("झगड़ा");
    case TT::crowd: return QStringLiteral("भीड़");
    case TT::fire: return QStringLiteral("आग");
    case TT::smoke: return QStringLiteral("धुआँ");
  }
  return QStringLiteral("संदिग्ध गतिविधि");
}

// The id comes from the caller because the map does not hold it. A document with only a name loads
// as a lights device with empty school and classroom and 0.0 for both energy figures.
EnergyDevice EnergyDevice::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  EnergyDevice d;
  d.id = id;
  d.schoolId = read.text(QStringLiteral("schoolId"), QString());
  d.classroomId = read.text(QStringLiteral("classroomId"), QString());
  d.name = read.text(QStringLiteral("name"), QString());
  d.type = smartCampusEnumFrom(kEnergyTypeNames, read.text(QStringLiteral("type")), ET::lights);
  d.dailyKwh = read.number(QStringLiteral("dailyKwh")).value_or(0.0);
  d.monthlyKwh = read.number(QStringLiteral("monthlyKwh")).value_or(0.0);
  return d;
}

// Leaves out id, which fromFirestore likewise takes separately. The keys must stay spelled as they
// are there, or a saved field would come back as its default.
cloud::Map EnergyDevice::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},         {"classroomId", classroomId},
                    {"name", name},                 {"type", SmartCampusNames::of(type)},
                    {"dailyKwh", dailyKwh},         {"monthlyKwh", monthlyKwh}};
}

// Replaces all the editable fields at once and keeps id and schoolId, so the copy still stands for
// the same stored device.
EnergyDevice EnergyDevice::copyWith(QString classroom, QString newName, EnergyDeviceType newType, double daily,
                                    double monthly) const {
  // The values are matched to members by position. Reordering the struct's fields would break
  // this, and swapping dailyKwh and monthlyKwh would do so without a compile error, since both are
  // doubles.
  return EnergyDevice{id, schoolId, std::move(classroom), std::move(newName), newType, daily, monthly};
}

SmartDeviceHealth SmartDeviceHealth::fromFirestore(const cloud::Map& data) {
  const DocumentReader read(data);
  SmartDeviceHealth h;
  h.name = read.text(QStringLiteral("name"), QString());
  h.type = smartCampusEnumFrom(kSmartTypeNames, read.text(QStringLiteral("type")), ST::pc);
  h.status = smartCampusEnumFrom(kHealthNames, read.text(QStringLiteral("status")), HS::online);
  // Stays an empty optional when missing, so an unknown figure is distinct from a real 0 and the
  // page can leave the line out.
  h.storageUsedPercent = read.number(QStringLiteral("storageUsedPercent"));
  h.issueMessage = read.text(QStringLiteral("issueMessage"));
  h.lastSeen = smartCampusTimeOr(read, QStringLiteral("lastSeen"));
  return h;
}

// Unknown categories read as sensor and unknown protocols as restApi, so a device with unfamiliar
// text still gets listed.
IotDevice IotDevice::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  IotDevice d;
  d.id = id;
  d.name = read.text(QStringLiteral("name"), QString());
  d.category = smartCampusEnumFrom(kCategoryNames, read.text(QStringLiteral("category")), IC::sensor);
  d.protocol = smartCampusEnumFrom(kProtocolNames, read.text(QStringLiteral("protocol")), IP::restApi);
  // A missing flag counts as not connected, so a device is not shown as connected without a stored
  // value saying so.
  d.isConnected = read.boolean(QStringLiteral("isConnected")).value_or(false);
  return d;
}

// Text that may be absent stays optional, while schoolId and description become empty strings.
// That difference survives a round trip: toFirestore writes the optional ones as nulls.
AiSecurityEvent AiSecurityEvent::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  AiSecurityEvent e;
  e.id = id;
  e.schoolId = read.text(QStringLiteral("schoolId"), QString());
  e.cameraId = read.text(QStringLiteral("cameraId"));
  e.threatType = smartCampusEnumFrom(kThreatNames, read.text(QStringLiteral("threatType")), TT::suspiciousActivity);
  e.severity = smartCampusEnumFrom(kSeverityNames, read.text(QStringLiteral("severity")), SV::medium);
  e.description = read.text(QStringLiteral("description"), QString());
  e.snapshotUrl = read.text(QStringLiteral("snapshotUrl"));
  e.videoClipUrl = read.text(QStringLiteral("videoClipUrl"));
  e.localSnapshotPath = read.text(QStringLiteral("localSnapshotPath"));
  e.localClipPath = read.text(QStringLiteral("localClipPath"));
  e.detectedAt = smartCampusTimeOr(read, QStringLiteral("detectedAt"));
  // An event without the flag counts as open, which keeps its Resolve button on the page.
  e.isResolved = read.boolean(QStringLiteral("isResolved")).value_or(false);
  return e;
}

// Writes two keys that fromFirestore does not read, "storagePolicy" and "createdAt". The id is
// left out, as in EnergyDevice.
cloud::Map AiSecurityEvent::toFirestore() const {
  // "detectedAt" goes out as UTC microseconds, the inverse of the conversion in smartCampusTimeOr.
  // "createdAt" is a marker the server replaces with its own clock at the write, so sending this
  // map over an existing event would renew its creation time.
  return cloud::Map{{"schoolId", schoolId},
                    {"cameraId", nullableText(cameraId)},
                    {"threatType", SmartCampusNames::of(threatType)},
                    {"severity", SmartCampusNames::of(severity)},
                    {"description", description},
                    {"snapshotUrl", nullableText(snapshotUrl)},
                    {"videoClipUrl", nullableText(videoClipUrl)},
                    {"localSnapshotPath", nullableText(localSnapshotPath)},
                    {"localClipPath", nullableText(localClipPath)},
                    {"storagePolicy", kStoragePolicy},
                    {"detectedAt", cloud::Timestamp::fromMicros(detectedAt.toUtcMicros())},
                    {"isResolved", isResolved},
                    {"createdAt", cloud::FieldValue::serverTimestamp()}};
}
