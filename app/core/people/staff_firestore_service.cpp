#include "core/people/staff_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/box_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace {

const QString kStaffServiceTag = QStringLiteral("StaffFirestoreService");

// An id with a slash, or none, would address another school's documents.
bool isStaffSchoolSegment(const QString& schoolId) {
  return !schoolId.isEmpty() && !schoolId.contains(QLatin1Char('/')) && schoolId != QLatin1String(".") &&
         schoolId != QLatin1String("..");
}

void sortStaffByName(QList<StaffProfile>& staff) {
  // Code unit by code unit, as the stored names compare (no locale rules).
  std::stable_sort(staff.begin(), staff.end(), [](const StaffProfile& a, const StaffProfile& b) {
    return QString::compare(a.name.toLower(), b.name.toLower(), Qt::CaseSensitive) < 0;
  });
}

QList<StaffProfile> readStaffCache(const QString& key) {
  try {
    const QVariant stored = kit::BoxStore::instance().box(QStringLiteral("settings")).get(key);
    if (stored.typeId() != QMetaType::QString) return {};
    const std::optional<kit::OrderedJson> json = kit::parseJson(stored.toString().toUtf8());
    if (!json || !json->is_array()) return {};
    QList<StaffProfile> staff;
    for (const kit::OrderedJson& element : *json) staff << StaffProfile::fromJson(element);
    return staff;
  } catch (const std::exception&) {
    return {};
  }
}

void writeStaffCache(const QString& key, const QList<StaffProfile>& staff) {
  try {
    kit::OrderedJson list = kit::OrderedJson::array();
    for (const StaffProfile& s : staff) list.push_back(s.toJson());
    kit::BoxStore::instance()
        .box(QStringLiteral("settings"))
        .put(key, QString::fromUtf8(kit::compactJson(list)));
  } catch (const std::exception& e) {
    // The cache only helps the next offline read; the list read now stands.
    AppLogger::warning(QStringLiteral("staff cache not written: ") + QString::fromUtf8(e.what()),
                       kStaffServiceTag);
  }
}

}  // namespace

QString StaffFirestoreService::cacheKey(const QString& schoolId) {
  return QStringLiteral("staff_cache_") + schoolId;
}

QCoro::Task<QList<StaffProfile>> StaffFirestoreService::_fetchStaff(QString schoolId) {
  if (!isStaffSchoolSegment(schoolId))
    throw std::invalid_argument("Not a school id: \"" + schoolId.toStdString() + "\"");
  const QString key = cacheKey(schoolId);
  std::optional<cloud::QuerySnapshot> snapshot;
  try {
    snapshot =
        co_await m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff")).get();
  } catch (const std::exception& e) {
    AppLogger::warning(
        QStringLiteral("staff list read failed, using the cached list: ") + QString::fromUtf8(e.what()),
        kStaffServiceTag);
  }
  if (!snapshot) co_return readStaffCache(key);
  QList<StaffProfile> staff;
  for (const cloud::DocumentSnapshot& doc : snapshot->docs()) {
    try {
      staff << StaffProfile::fromFirestore(doc.data(), doc.id());
    } catch (const std::exception& e) {
      // One malformed record must not hide the whole staff.
      AppLogger::warning(
          QStringLiteral("staff record %1 skipped: %2").arg(doc.id(), QString::fromUtf8(e.what())),
          kStaffServiceTag);
    }
  }
  sortStaffByName(staff);
  writeStaffCache(key, staff);
  co_return staff;
}

QCoro::Task<QList<StaffProfile>> StaffFirestoreService::fetchTeachers(QString schoolId) {
  const QList<StaffProfile> staff = co_await _fetchStaff(std::move(schoolId));
  QList<StaffProfile> teachers;
  for (const StaffProfile& s : staff) {
    if (s.type == StaffType::teacher) teachers << s;
  }
  co_return teachers;
}

kit::BroadcastStream<StaffLeavesFeed> StaffFirestoreService::watchLeaves(const QString& schoolId) const {
  kit::BroadcastStream<StaffLeavesFeed> stream;
  auto publish = stream.sink();
  if (!isStaffSchoolSegment(schoolId)) {
    const QString message = QStringLiteral("Not a school id: \"") + schoolId + QLatin1Char('"');
    stream.setHooks([publish, message] { publish(StaffLeavesFeed{{}, message}); }, {});
    return stream;
  }
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  const cloud::Query leaves =
      m_db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/staff_leaves"))
          .orderBy(QStringLiteral("fromDate"), true);
  stream.setHooks(
      [leaves, registration, publish] {
        *registration = leaves.snapshots(
            [publish](const cloud::QuerySnapshot& snap) {
              StaffLeavesFeed feed;
              for (const cloud::DocumentSnapshot& doc : snap.docs()) {
                try {
                  feed.leaves << StaffLeave::fromFirestore(doc.data());
                } catch (const std::exception& e) {
                  AppLogger::warning(QStringLiteral("leave record %1 skipped: %2")
                                         .arg(doc.id(), QString::fromUtf8(e.what())),
                                     kStaffServiceTag);
                }
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              publish(StaffLeavesFeed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

const kit::Provider<StaffFirestoreService> staffFirestoreServiceProvider{
    QStringLiteral("staffFirestoreServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<StaffFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};
