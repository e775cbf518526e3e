/*
 * Counts schools, hostels and people from Firestore and keeps the last record as JSON in the
 * settings box. The provider hands compute the database, the sign-in state and the clock; compute
 * reads the stored copy, counts the schools, then the people, and writes the record back. The two
 * groups fail apart: each has its own try block, and one that was not read takes its numbers from
 * the copy if there is one. Errors in reading, counting or storing are caught, so that a record is
 * still returned.
 */
#include "features/admin/presentation/super_admin_analytics_provider.h"

#include "core/admin/services/user_management_service.h"
#include "core/auth/services/firebase_auth_service.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/box_store.h"
#include "kit/clock.h"

#include "cloud/firestore.h"

#include <exception>

namespace {

const QString kSuperAdminAnalyticsTag = QStringLiteral("SuperAdminAnalytics");
const QString kSettings = QStringLiteral("settings");

// Null when the box is not open, which the callers treat as having no store: nothing is read,
// removed or written.
kit::Box* settingsBox() {
  kit::BoxStore& store = kit::BoxStore::instance();
  return store.isBoxOpen(kSettings) ? &store.box(kSettings) : nullptr;
}

// The key is shared with the user list, which keeps the people counts of the copy up to date.
QString cacheKey() {
  return QString::fromLatin1(UserManagementService::kAnalyticsKey);
}

struct SchoolCounts {
  qint64 total = 0;
  qint64 active = 0;
  qint64 hostels = 0;
};

// The order of the fields matters: compute fills this from the stored copy by position, and as all
// four have one type a swap would still compile.
struct PeopleCounts {
  qint64 admins = 0;
  qint64 students = 0;
  qint64 teachers = 0;
  qint64 parents = 0;
};

// A missing status reads as active.
QString statusOf(const cloud::Map& data) {
  return DocumentReader(data).text("status", QStringLiteral("active"));
}

// A result of 0 stands for no hostels, a read past its limit or a failed read; only the failure is
// logged. db and clock are references held across the wait, so they must outlive the task.
QCoro::Task<qint64> hostelCount(cloud::Firestore& db, QString schoolId, kit::Clock& clock) {
  try {
    auto read = db.collection(QStringLiteral("schools/%1/hostels").arg(schoolId)).get();
    const std::optional<cloud::QuerySnapshot> snap =
        co_await kit::withTimeout(std::move(read), SuperAdminAnalyticsCounter::kHostelLimit, clock);
    co_return snap ? static_cast<qint64>(snap->size()) : 0;
  } catch (...) {
    AppLogger::warning(QStringLiteral("hostels of %1 not read: %2")
                           .arg(schoolId, kit::describeException(std::current_exception())),
                       kSuperAdminAnalyticsTag);
    co_return 0;
  }
}

// Throws when the schools cannot be read or read in time; a school's hostels that cannot be read count 0.
QCoro::Task<SchoolCounts> countSchools(cloud::Firestore& db, kit::Clock& clock) {
  auto read = db.collection(QStringLiteral("schools")).get();
  const std::optional<cloud::QuerySnapshot> snap =
      co_await kit::withTimeout(std::move(read), SuperAdminAnalyticsCounter::kCollectionLimit, clock);
  if (!snap) throw kit::TimeoutError();
  SchoolCounts counts;
  QStringList kept;
  for (const cloud::DocumentSnapshot& doc : snap->docs()) {
    const QString status = statusOf(doc.data());
    // Four schools marked active, unmarked, suspended and deleted give a total of 3 with 2 active,
    // and hostels are read for 3.
    if (status == QLatin1String("deleted")) continue;
    ++counts.total;
    if (status == QLatin1String("active")) ++counts.active;
    kept << doc.id();
  }
  // One after another: a slow school costs its own time limit only.
  for (const QString& id : kept) {
    // Three schools that each use up their 5000 ms add 15 seconds to the whole count.
    const qint64 hostels = co_await hostelCount(db, id, clock);
    counts.hostels += hostels;
  }
  co_return counts;
}

// Counts into `counts` as it goes, so that a failure part-way leaves what was reached.
QCoro::Task<> countPeople(cloud::Firestore& db, kit::Clock& clock, PeopleCounts& counts) {
  auto read = db.collection(QStringLiteral("users")).get();
  const std::optional<cloud::QuerySnapshot> snap =
      co_await kit::withTimeout(std::move(read), SuperAdminAnalyticsCounter::kCollectionLimit, clock);
  if (!snap) throw kit::TimeoutError();
  for (const cloud::DocumentSnapshot& doc : snap->docs()) {
    // Compared exactly: "Principal" is no role of ours and is not counted.
    const QString role = DocumentReader(doc.data()).text("role", QString());
    // Roles principal, teacherAdmin and teacher give 2 admins and 1 teacher: a teacherAdmin is not
    // counted among the teachers.
    if (role == QLatin1String("principal") || role == QLatin1String("teacherAdmin"))
      ++counts.admins;
    else if (role == QLatin1String("student"))
      ++counts.students;
    else if (role == QLatin1String("teacher"))
      ++counts.teachers;
    else if (role == QLatin1String("parent"))
      ++counts.parents;
  }
}

}  // namespace

const kit::Provider<kit::AsyncNotifier<SuperAdminAnalytics>> superAdminAnalyticsProvider =
    kit::futureProvider<SuperAdminAnalytics>("superAdminAnalyticsProvider", [](kit::Ref& ref) {
      cloud::Firestore& db = ref.read(cloudAppProvider).firestore();
      const bool signedIn = ref.read(firebaseAuthServiceProvider).currentUser().has_value();
      return SuperAdminAnalyticsCounter::compute(db, signedIn, kit::Clock::instance());
    });

// After this, schools that cannot be read come out as 0, since compute finds no copy to take them
// from.
void clearSuperAdminAnalyticsCache() {
  try {
    if (kit::Box* box = settingsBox()) box->remove(cacheKey());
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("stored counts not cleared: ") + kit::describeException(std::current_exception()),
        kSuperAdminAnalyticsTag);
  }
}

std::optional<SuperAdminAnalytics> SuperAdminAnalyticsCounter::cached() {
  try {
    kit::Box* box = settingsBox();
    if (!box) return std::nullopt;
    const QVariant stored = box->get(cacheKey());
    // Anything but a string counts as no copy, and so does text whose parsing throws.
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return SuperAdminAnalytics::fromJson(stored.toString());
  } catch (...) {
    return std::nullopt;
  }
}

QCoro::Task<SuperAdminAnalytics> SuperAdminAnalyticsCounter::compute(cloud::Firestore& db, bool signedIn,
                                                                     kit::Clock& clock) {
  const std::optional<SuperAdminAnalytics> copy = cached();
  SuperAdminAnalytics record;

  bool schoolsRead = false;
  try {
    const SchoolCounts schools = co_await countSchools(db, clock);
    // Assigned only once the whole count is in, so a failure never leaves fresh and missing school
    // numbers side by side.
    record.totalSchools = schools.total;
    record.activeSchools = schools.active;
    record.totalHostels = schools.hostels;
    // No libraries are read: each active school counts as one, so 5 schools of which 4 are active
    // give 4 libraries.
    record.totalLibraries = schools.active;
    schoolsRead = true;
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("schools not counted: ") + kit::describeException(std::current_exception()),
        kSuperAdminAnalyticsTag);
  }
  if (!schoolsRead && copy) {
    record.totalSchools = copy->totalSchools;
    record.activeSchools = copy->activeSchools;
    record.totalHostels = copy->totalHostels;
    record.totalLibraries = copy->totalLibraries;
  }

  PeopleCounts people;
  bool peopleRead = false;
  if (signedIn) {
    try {
      co_await countPeople(db, clock, people);
      peopleRead = true;
    } catch (...) {
      AppLogger::warning(
          QStringLiteral("people not counted: ") + kit::describeException(std::current_exception()),
          kSuperAdminAnalyticsTag);
    }
  }
  // When signed out this is reached without a read being tried. After a failure the copy replaces
  // the partial counts; with no copy they stay.
  if (!peopleRead && copy) {
    people = {copy->totalAdmins, copy->totalStudents, copy->totalTeachers, copy->totalParents};
  }
  record.totalAdmins = people.admins;
  record.totalStudents = people.students;
  record.totalTeachers = people.teachers;
  record.totalParents = people.parents;

  try {
    if (kit::Box* box = settingsBox()) box->put(cacheKey(), record.toJson());
  } catch (...) {
    AppLogger::warning(
        QStringLiteral("counts not stored: ") + kit::describeException(std::current_exception()),
        kSuperAdminAnalyticsTag);
  }
  co_return record;
}
