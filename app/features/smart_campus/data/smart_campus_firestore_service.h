#pragma once

#include "core/admin/domain/admin_access.h"
#include "features/smart_campus/domain/smart_campus_models.h"
#include "kit/provider.h"
#include "kit/stream.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}
struct DeploymentSettings;

// A delivery of a live smart-campus list, or the reason none could be read (a document holding a value
// of another kind fails the whole list).
template <class T>
using SmartCampusFeed = AdminFeed<T>;

// The one store of a school's smart-campus collections below schools/{schoolId}. Every operation takes
// the school explicitly; a school or document id that is not one path segment is refused with
// std::invalid_argument before anything is read or written. Database errors reach the caller.
class SmartCampusFirestoreService {
 public:
  static constexpr const char* kEnergyCollection = "energy_devices";
  static constexpr const char* kHealthCollection = "smart_device_health";
  static constexpr const char* kIotCollection = "iot_devices";
  static constexpr const char* kSecurityCollection = "ai_security_events";
  // The threat list holds the newest events only.
  static constexpr int kEventLimit = 50;

  SmartCampusFirestoreService(cloud::Firestore& db, const DeploymentSettings& deployment)
      : m_db(db), m_deployment(deployment) {}

  kit::BroadcastStream<SmartCampusFeed<EnergyDevice>> watchEnergyDevices(const QString& schoolId) const;
  QCoro::Task<> addEnergyDevice(EnergyDevice device);
  // Merges the device's fields into its document: other keys stay.
  QCoro::Task<> updateEnergyDevice(EnergyDevice device);
  QCoro::Task<> deleteEnergyDevice(QString schoolId, QString id);

  // Each writes its sample rows, one after another, only when its collection holds no document.
  QCoro::Task<> seedEnergyDevices(QString schoolId);
  QCoro::Task<> seedDeviceHealth(QString schoolId);
  QCoro::Task<> seedIotDevices(QString schoolId);
  // The same started and not awaited, as a screen does when it opens; a failure is only logged.
  enum class SampleRows { energy, deviceHealth, iot };
  void startSeed(SampleRows rows, QString schoolId);
  // A screen's delete and resolve taps: started at once, without a question, a failure only logged.
  void startDeleteEnergyDevice(QString schoolId, QString id);
  void startResolveAiEvent(QString schoolId, QString id);

  kit::BroadcastStream<SmartCampusFeed<SmartDeviceHealth>> watchDeviceHealth(const QString& schoolId) const;
  kit::BroadcastStream<SmartCampusFeed<IotDevice>> watchIotDevices(const QString& schoolId) const;
  // The 50 newest events by "detectedAt", newest first; events without it are not listed.
  kit::BroadcastStream<SmartCampusFeed<AiSecurityEvent>> watchAiSecurityEvents(const QString& schoolId) const;
  // Gives the new document's id.
  QCoro::Task<QString> saveAiSecurityEvent(AiSecurityEvent event);
  // Sets "isResolved" and nothing else.
  QCoro::Task<> resolveAiEvent(QString schoolId, QString id);

  QString _col(const QString& schoolId, const char* name) const;

 private:
  // The seeds use only the database client after their first step, never the service itself, so a
  // seed started by a screen may run on after the service is gone.
  static QCoro::Task<bool> _isEmpty(cloud::Firestore& db, QString path);
  static QCoro::Task<> _addAll(cloud::Firestore& db, QString path, QList<cloud::Map> rows);

  cloud::Firestore& m_db;
  const DeploymentSettings& m_deployment;
  kit::TaskScope m_scope;  // last
};

extern const kit::Provider<SmartCampusFirestoreService> smartCampusFirestoreServiceProvider;
