/*
 * Reads and writes a school's energy devices, device health, IoT devices and security events in
 * Firestore. Paths are built by _col, which checks the school id first, so the watch, write and
 * seed methods share that one gate. The watch methods return live streams of parsed documents, the
 * coroutines do single writes, and the start methods hand such coroutines to the task scope for
 * callers that do not wait.
 */
#include "features/smart_campus/data/smart_campus_firestore_service.h"

#include "core/admin/services/admin_feed.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/config/deployment_settings.h"
#include "core/people/student_firestore_service.h"
#include "features/smart_campus/data/iot_hub_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"

// The deployment settings are needed for the host names in the sample IoT endpoints.
const kit::Provider<SmartCampusFirestoreService> smartCampusFirestoreServiceProvider{
    "smartCampusFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SmartCampusFirestoreService>(ref.read(cloudAppProvider).firestore(),
                                                           ref.read(deploymentSettingsProvider));
    }};

namespace {

struct SmartCampusEnergySample {
  const char* name;
  const char* classroomId;
  EnergyDeviceType type;
  double dailyKwh;
  double monthlyKwh;
};

struct SmartCampusHealthSample {
  const char* name;
  SmartDeviceType type;
  DeviceHealthStatus status;
  std::optional<double> storage;
};

}  // namespace

// The id becomes a path segment, so it is checked before the text is joined: "s1" with the energy
// collection gives "schools/s1/energy_devices". In the watch methods a refusal is thrown from the
// call itself; in the coroutines it surfaces when the task is awaited.
QString SmartCampusFirestoreService::_col(const QString& schoolId, const char* name) const {
  StudentFirestoreService::requireDocumentId(schoolId, "school id");
  return QStringLiteral("schools/") + schoolId + u'/' + QLatin1String(name);
}

// One document is enough to answer, so the limit keeps the read small however large the collection
// is.
QCoro::Task<bool> SmartCampusFirestoreService::_isEmpty(cloud::Firestore& db, QString path) {
  const cloud::QuerySnapshot one = co_await db.collection(path).limit(1).get();
  co_return one.docs().empty();
}

// The emptiness test runs once, ahead of the loop: the first added row already makes the
// collection non-empty. The rows are held by value because they must outlive the caller's
// statement across the awaits.
QCoro::Task<> SmartCampusFirestoreService::_addAll(cloud::Firestore& db, QString path, QList<cloud::Map> rows) {
  const bool empty = co_await _isEmpty(db, path);
  if (!empty) co_return;
  for (const cloud::Map& row : rows) co_await db.collection(path).add(row);
}

// A QCoro task starts running when its function is called, so the school id check and the building
// of the rows happen here, before the scope takes over the rest. Any value other than energy and
// deviceHealth selects the IoT rows.
void SmartCampusFirestoreService::startSeed(SampleRows rows, QString schoolId) {
  QCoro::Task<> seed = rows == SampleRows::energy         ? seedEnergyDevices(schoolId)
                       : rows == SampleRows::deviceHealth ? seedDeviceHealth(schoolId)
                                                          : seedIotDevices(schoolId);
  m_scope.spawn(std::move(seed), QStringLiteral("SmartCampusFirestoreService"));
}

void SmartCampusFirestoreService::startDeleteEnergyDevice(QString schoolId, QString id) {
  m_scope.spawn(deleteEnergyDevice(std::move(schoolId), std::move(id)), QStringLiteral("SmartCampusFirestoreService"));
}

void SmartCampusFirestoreService::startResolveAiEvent(QString schoolId, QString id) {
  m_scope.spawn(resolveAiEvent(std::move(schoolId), std::move(id)), QStringLiteral("SmartCampusFirestoreService"));
}

kit::BroadcastStream<SmartCampusFeed<EnergyDevice>> SmartCampusFirestoreService::watchEnergyDevices(
    const QString& schoolId) const {
  return watchAdminFeed<EnergyDevice>(cloud::Query(m_db.collection(_col(schoolId, kEnergyCollection))),
                                      [](const cloud::DocumentSnapshot& doc) -> std::optional<EnergyDevice> {
                                        // The id comes from the document itself and not from its
                                        // fields; updating or deleting the device later depends on
                                        // it.
                                        return EnergyDevice::fromFirestore(doc.id(), doc.data());
                                      });
}

// Firestore assigns the id of the new document, so the device's own id plays no part in the path.
QCoro::Task<> SmartCampusFirestoreService::addEnergyDevice(EnergyDevice device) {
  const QString path = _col(device.schoolId, kEnergyCollection);
  co_await m_db.collection(path).add(device.toFirestore());
}

// Both ids are checked before the write. In Firestore a merging set also creates the document when
// it does not exist, unlike the update used by resolveAiEvent.
QCoro::Task<> SmartCampusFirestoreService::updateEnergyDevice(EnergyDevice device) {
  StudentFirestoreService::requireDocumentId(device.id, "device id");
  const QString path = _col(device.schoolId, kEnergyCollection);
  co_await m_db.collection(path).doc(device.id).set(device.toFirestore(), cloud::SetOptions::merged());
}

QCoro::Task<> SmartCampusFirestoreService::deleteEnergyDevice(QString schoolId, QString id) {
  StudentFirestoreService::requireDocumentId(id, "device id");
  const QString path = _col(schoolId, kEnergyCollection);
  co_await m_db.collection(path).doc(id).remove();
}

QCoro::Task<> SmartCampusFirestoreService::seedEnergyDevices(QString schoolId) {
  const QString path = _col(schoolId, kEnergyCollection);
  using T = EnergyDeviceType;
  // The monthly figures are sample values of their own, not multiples of the daily ones: 2.5
  // stands beside 55, 5 beside 120. The daily values sum to 16.7 and none is above 20, so an
  // energy analysis of these rows alone finds no local anomaly.
  static const SmartCampusEnergySample samples[] = {
      {"Class 8 Smart Board", "class_8", T::smartBoard, 2.5, 55},
      {"Computer Lab", "lab_1", T::computer, 8, 180},
      {"Principal Office AC", "office", T::airConditioner, 5, 120},
      {"Corridor Lights", "corridor", T::lights, 1.2, 28},
  };
  QList<cloud::Map> rows;
  for (const SmartCampusEnergySample& s : samples) {
    rows << cloud::Map{{"schoolId", schoolId},
                         {"name", s.name},
                         {"classroomId", s.classroomId},
                         {"type", SmartCampusNames::of(s.type)},
                         {"dailyKwh", s.dailyKwh},
                       {"monthlyKwh", s.monthlyKwh}};
  }
  // The client reference and the finished rows are passed on, so nothing after this point needs
  // the service's members.
  co_await _addAll(m_db, path, std::move(rows));
}

QCoro::Task<> SmartCampusFirestoreService::seedDeviceHealth(QString schoolId) {
  const QString path = _col(schoolId, kHealthCollection);
  using T = SmartDeviceType;
  using S = DeviceHealthStatus;
  static const SmartCampusHealthSample samples[] = {
      {"Smart Board Class 8", T::smartBoard, S::online, 45.0},
      {"Lab PC-12", T::pc, S::warning, 92.0},
      {"CCTV Main Gate", T::cctvCamera, S::online, std::nullopt},
      {"Office Printer", T::printer, S::offline, 10.0},
  };
  QList<cloud::Map> rows;
  for (const SmartCampusHealthSample& s : samples) {
    // A device without a storage figure, here the camera, still gets the key, with an empty value
    // in it.
    const cloud::Value storage = s.storage ? cloud::Value(*s.storage) : cloud::Value();
    // The message depends on the offline status alone: the printer gets one, while the PC at 92
    // percent with a warning does not.
    const cloud::Value issue =
        s.status == S::offline ? cloud::Value(QStringLiteral("Device not responding")) : cloud::Value();
    rows << cloud::Map{{"schoolId", schoolId},
                       {"name", s.name},
                       {"type", SmartCampusNames::of(s.type)},
                         {"status", SmartCampusNames::of(s.status)},
                         {"storageUsedPercent", storage},
                         {"issueMessage", issue},
                       {"lastSeen", cloud::FieldValue::serverTimestamp()}};
  }
  co_await _addAll(m_db, path, std::move(rows));
}

QCoro::Task<> SmartCampusFirestoreService::seedIotDevices(QString schoolId) {
  const QString path = _col(schoolId, kIotCollection);
  // A local hub object is enough, as baseAddress only joins text and opens no connection.
  const IotHubService hub(m_deployment);
  struct Sample {
    QString name;
    IotDeviceCategory category;
    IotProtocol protocol;
    QString endpoint;
    bool connected;
  };
  // Not static, unlike the samples of the other two seeds: the endpoints contain this service's
  // deployment hosts, and a static list would keep those of the first call.
  const QList<Sample> samples{
      {"GPS Tracker Bus-001", IotDeviceCategory::gps, IotProtocol::mqtt,
       hub.baseAddress(IotProtocol::mqtt) + "/gps/bus_001", true},
      {"RFID Gate Reader", IotDeviceCategory::rfid, IotProtocol::restApi,
       "https://" + m_deployment.iotApiHost + "/iot/rfid/gate", true},
      {"Smart Energy Meter", IotDeviceCategory::smartMeter, IotProtocol::webSocket,
       hub.baseAddress(IotProtocol::webSocket) + u'/' + QStringLiteral("energy"), false},
  };
  QList<cloud::Map> rows;
  for (const Sample& s : samples) {
    rows << cloud::Map{{"schoolId", schoolId},
                         {"name", s.name},
                         {"category", SmartCampusNames::of(s.category)},
                         {"protocol", SmartCampusNames::of(s.protocol)},
                         {"endpoint", s.endpoint},
                         {"isConnected", s.connected},
                       {"lastPing", cloud::FieldValue::serverTimestamp()}};
  }
  co_await _addAll(m_db, path, std::move(rows));
}

kit::BroadcastStream<SmartCampusFeed<SmartDeviceHealth>> SmartCampusFirestoreService::watchDeviceHealth(
    const QString& schoolId) const {
  return watchAdminFeed<SmartDeviceHealth>(
      cloud::Query(m_db.collection(_col(schoolId, kHealthCollection))),
      [](const cloud::DocumentSnapshot& doc) -> std::optional<SmartDeviceHealth> {
        // The document id is not passed on here, so unlike the other three lists these entries are
        // built from the fields alone.
        return SmartDeviceHealth::fromFirestore(doc.data());
      });
}

kit::BroadcastStream<SmartCampusFeed<IotDevice>> SmartCampusFirestoreService::watchIotDevices(
    const QString& schoolId) const {
  return watchAdminFeed<IotDevice>(cloud::Query(m_db.collection(_col(schoolId, kIotCollection))),
                                   [](const cloud::DocumentSnapshot& doc) -> std::optional<IotDevice> {
                                     return IotDevice::fromFirestore(doc.id(), doc.data());
                                   });
}

kit::BroadcastStream<SmartCampusFeed<AiSecurityEvent>> SmartCampusFirestoreService::watchAiSecurityEvents(
    const QString& schoolId) const {
  // Descending order has to go with the limit: it makes a 51st event push out the oldest one and
  // not the newest.
  return watchAdminFeed<AiSecurityEvent>(
      m_db.collection(_col(schoolId, kSecurityCollection)).orderBy(QStringLiteral("detectedAt"), true).limit(kEventLimit),
      [](const cloud::DocumentSnapshot& doc) -> std::optional<AiSecurityEvent> {
        return AiSecurityEvent::fromFirestore(doc.id(), doc.data());
      });
}

// The event is a copy, so the new id reaches the caller through the return value and not through
// its own event object.
QCoro::Task<QString> SmartCampusFirestoreService::saveAiSecurityEvent(AiSecurityEvent event) {
  const QString path = _col(event.schoolId, kSecurityCollection);
  const cloud::DocumentReference ref = co_await m_db.collection(path).add(event.toFirestore());
  co_return ref.id();
}

// A Firestore update changes the named field in an existing document and fails when there is none,
// so resolving an unknown id does not create an event holding just this flag.
QCoro::Task<> SmartCampusFirestoreService::resolveAiEvent(QString schoolId, QString id) {
  StudentFirestoreService::requireDocumentId(id, "event id");
  const QString path = _col(schoolId, kSecurityCollection);
  const cloud::Map resolved{{"isResolved", true}};
  co_await m_db.collection(path).doc(id).update(resolved);
}
