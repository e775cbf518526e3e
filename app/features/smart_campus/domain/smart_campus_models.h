#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

// The records of a school's smart-campus collections. Enumerations are stored by their member names;
// a name no member has (or none) reads as the fallback member named at each.

enum class EnergyDeviceType { smartBoard, computer, projector, lights, fans, airConditioner };  // fallback lights
enum class SmartDeviceType { smartBoard, pc, tablet, printer, cctvCamera };                     // fallback pc
enum class DeviceHealthStatus { online, offline, warning, critical };                           // fallback online
enum class IotDeviceCategory { rfid, gps, sensor, smartMeter, biometric };                      // fallback sensor
enum class IotProtocol { mqtt, restApi, webSocket };                                            // fallback restApi
enum class AiThreatType {
  unauthorizedEntry,
  intrusion,
  restrictedArea,
  suspiciousActivity,
  violence,
  fight,
  crowd,
  fire,
  smoke
};                                                          // fallback suspiciousActivity
enum class AiThreatSeverity { low, medium, high, critical };  // fallback medium

namespace SmartCampusNames {
QString of(EnergyDeviceType v);
QString of(SmartDeviceType v);
QString of(DeviceHealthStatus v);
QString of(IotDeviceCategory v);
QString of(IotProtocol v);
QString of(AiThreatType v);
QString of(AiThreatSeverity v);
}  // namespace SmartCampusNames

const QList<EnergyDeviceType>& allEnergyDeviceTypes();
const QList<AiThreatType>& allAiThreatTypes();
// "Smart Board", "Air Conditioner", ... (English in both languages).
QString energyDeviceTypeLabel(EnergyDeviceType type);
QString aiThreatEnglishLabel(AiThreatType type);
QString aiThreatHindiLabel(AiThreatType type);

// Reading a stored document fails with std::invalid_argument naming the key when a field holds a value
// of another kind; missing fields take the defaults.
struct EnergyDevice {
  QString id;  // "" before it is stored
  QString schoolId;
  QString classroomId;  // the place or class, free text
  QString name;
  EnergyDeviceType type = EnergyDeviceType::lights;
  double dailyKwh = 0;
  double monthlyKwh = 0;

  static EnergyDevice fromFirestore(const QString& id, const cloud::Map& data);
  cloud::Map toFirestore() const;
  EnergyDevice copyWith(QString classroomId, QString name, EnergyDeviceType type, double dailyKwh,
                        double monthlyKwh) const;
  bool operator==(const EnergyDevice&) const = default;
};

// The last reported health of one smart device; read-only here.
struct SmartDeviceHealth {
  QString name;
  SmartDeviceType type = SmartDeviceType::pc;
  DeviceHealthStatus status = DeviceHealthStatus::online;
  std::optional<double> storageUsedPercent;
  std::optional<QString> issueMessage;
  kit::LocalDateTime lastSeen;  // the time of reading when none is stored

  static SmartDeviceHealth fromFirestore(const cloud::Map& data);
};

// A connected campus device. Its stored "endpoint" is not kept: the address shown is always derived.
struct IotDevice {
  QString id;
  QString name;
  IotDeviceCategory category = IotDeviceCategory::sensor;
  IotProtocol protocol = IotProtocol::restApi;
  bool isConnected = false;

  static IotDevice fromFirestore(const QString& id, const cloud::Map& data);
};

// One threat detected on a camera.
struct AiSecurityEvent {
  static constexpr const char* kStoragePolicy = "local_first_no_full_video_upload";

  QString id;  // "" before it is stored
  QString schoolId;
  std::optional<QString> cameraId;  // the camera's name
  AiThreatType threatType = AiThreatType::suspiciousActivity;
  AiThreatSeverity severity = AiThreatSeverity::medium;
  QString description;
  std::optional<QString> snapshotUrl;
  std::optional<QString> videoClipUrl;
  std::optional<QString> localSnapshotPath;
  std::optional<QString> localClipPath;
  kit::LocalDateTime detectedAt;  // the time of reading when none is stored
  bool isResolved = false;

  static AiSecurityEvent fromFirestore(const QString& id, const cloud::Map& data);
  // Every key in its order, absent values as nulls, "createdAt" as server time.
  cloud::Map toFirestore() const;
};
