/*
 * Reads, watches and writes the "schools" documents, and reads the public projection for one
 * school. Reads treat an unusable id as no school, while writes throw on it. Each write first
 * checks the session user obtained through a callback, then the id, or the id first in
 * updateSchool, before touching the database. Watches deliver both data and failures as feed
 * values. Deletion only marks the document, so list and uniqueness checks must skip deleted
 * records themselves.
 */
#include "core/school_context/data/school_firestore_service.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/l10n/app_locale.h"
#include "core/school_context/server/public_school_projection.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "kit/async.h"

#include <algorithm>
#include <memory>

namespace {

// Guard for the writes, which must not quietly do nothing; the reads test isSchoolId themselves
// and answer none.
void requireOneSegment(const QString& schoolId) {
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    throw ArgumentError(QStringLiteral("Not a school id: \"") + schoolId + QLatin1Char('"'));
  }
}

// A document without fields counts as absent. Conversion may throw on damaged data, and each
// caller decides what becomes of that: getSchool passes it on, watchSchool reports it and
// watchAllSchools skips the document.
std::optional<School> schoolOf(const cloud::DocumentSnapshot& snap) {
  if (!snap.exists() || snap.data().isEmpty()) return std::nullopt;
  return School::fromFirestore(snap.id(), snap.data());
}

}  // namespace

bool SchoolFirestoreService::isSchoolId(const QString& schoolId) {
  // One path segment: anything else would address another document, not a school.
  return !schoolId.isEmpty() && !schoolId.contains(QLatin1Char('/')) && schoolId != QLatin1String(".") &&
         schoolId != QLatin1String("..");
}

// Falls back to the code when the message is blank: the code "permission-denied" gives "Firebase
// error (permission-denied)".
QString SchoolFirestoreService::firebaseMessage(const cloud::CloudException& error) {
  const QString message = error.message().trimmed();
  if (!message.isEmpty()) return message;
  return QStringLiteral("Firebase error (") + error.code() + QLatin1Char(')');
}

QCoro::Task<std::optional<School>> SchoolFirestoreService::getSchool(QString schoolId) const {
  if (!isSchoolId(schoolId)) co_return std::nullopt;
  const cloud::DocumentSnapshot snap =
      co_await m_db.collection(QLatin1String(kCollection)).doc(schoolId).get();
  co_return schoolOf(snap);
}

QCoro::Task<std::optional<School>> SchoolFirestoreService::getPublicSchool(QString schoolId) const {
  if (!isSchoolId(schoolId)) co_return std::nullopt;
  const cloud::DocumentSnapshot snap =
      co_await m_db.collection(QLatin1String(PublicSchoolProjection::kCollection)).doc(schoolId).get();
  co_return schoolOf(snap);
}

QCoro::Task<std::optional<QString>> SchoolFirestoreService::getLoginCode(QString schoolId) const {
  if (!isSchoolId(schoolId)) co_return std::nullopt;
  const cloud::DocumentSnapshot snap =
      co_await m_db.collection(QLatin1String(kCollection)).doc(schoolId).get();
  const std::optional<cloud::Value> code = snap.get(QStringLiteral("loginCode"));
  // Read from the raw field, so a null, a number or an empty text stored there counts as no code.
  if (!code || !code->isString() || code->toString().isEmpty()) co_return std::nullopt;
  co_return code->toString();
}

kit::BroadcastStream<SchoolFeed> SchoolFirestoreService::watchSchool(QString schoolId) const {
  kit::BroadcastStream<SchoolFeed> stream;
  auto publish = stream.sink();
  if (!isSchoolId(schoolId)) {
    // No document of "schools" has that id: every listener hears "none" at once.
    stream.setHooks([publish] { publish(SchoolFeed{}); }, {});
    return stream;
  }
  // Shared by both hooks: the first fills it when it attaches the Firestore listener, and the
  // second needs the same object to remove that listener.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  const cloud::DocumentReference ref = m_db.collection(QLatin1String(kCollection)).doc(schoolId);
  stream.setHooks(
      [ref, registration, publish] {
        *registration = ref.snapshots(
            [publish](const cloud::DocumentSnapshot& snap) {
              SchoolFeed feed;
              try {
                // Conversion errors are caught here so that they reach listeners as a feed with an
                // error instead of escaping into the snapshot callback.
                feed.school = schoolOf(snap);
              } catch (...) {
                feed.error = kit::describeException(std::current_exception());
              }
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              // The error feed carries no school, so a listener must look at the error before
              // reading an empty school as "not found".
              publish(SchoolFeed{std::nullopt, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

kit::BroadcastStream<SchoolListFeed> SchoolFirestoreService::watchAllSchools() const {
  kit::BroadcastStream<SchoolListFeed> stream;
  auto publish = stream.sink();
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  const cloud::CollectionReference schools = m_db.collection(QLatin1String(kCollection));
  stream.setHooks(
      [schools, registration, publish] {
        *registration = schools.snapshots(
            [publish](const cloud::QuerySnapshot& snap) {
              SchoolListFeed feed;
              for (const cloud::DocumentSnapshot& doc : snap.docs()) {
                try {
                  std::optional<School> school = schoolOf(doc);
                  // Deleted schools keep their documents, so they are filtered out here rather
                  // than by the query.
                  if (school && school->status != SchoolStatus::deleted) feed.schools << std::move(*school);
                } catch (const std::exception&) {
                  // One malformed document must not hide every other school.
                }
              }
              // Plain character-code order, as the stored names compare (no locale rules).
              std::stable_sort(feed.schools.begin(), feed.schools.end(),
                               [](const School& a, const School& b) {
                                 return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
                               });
              publish(feed);
            },
            [publish](const cloud::CloudException& e) {
              // The list is empty here because of the error, not because there are no schools.
              publish(SchoolListFeed{{}, e.message()});
            });
      },
      [registration] { registration->remove(); });
  return stream;
}

// Role and id are checked before anything is written. The set is not merged, so it writes the
// whole document and the id is expected to be a new one.
QCoro::Task<QString> SchoolFirestoreService::createSchool(School school) {
  requireSuperAdmin();
  requireOneSegment(school.id);
  cloud::Map data = school.toFirestore();
  // Filled in by the server, so the creation time does not depend on the device's clock.
  data.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  try {
    co_await m_db.collection(QLatin1String(kCollection)).doc(school.id).set(data);
  } catch (const cloud::CloudException& e) {
    // Database errors are turned into StateError with a readable message, here and in
    // updateSchool; the status and deletion writes let CloudException through.
    throw StateError(firebaseMessage(e));
  }
  co_return school.id;
}

// The allowlist for a principal's own edits. A field added to School stays out of a principal's
// reach until it is named here; "status" and "active" are not in it.
const QSet<QString>& SchoolFirestoreService::principalEditableFields() {
  static const QSet<QString> fields{
      "name",         "udiseCode",     "website",   "schoolPhone", "address",       "village",
      "city",         "state",         "district",  "tehsil",      "block",         "pincode",
      "principalName", "principalMobile", "principalEmail", "logoUrl", "bannerUrl", "updatedByUid",
      "updatedByName", "updatedAt"};
  return fields;
}

QCoro::Task<> SchoolFirestoreService::updateSchool(School school) {
  requireOneSegment(school.id);
  // Without a session callback there is no user, and the write is refused.
  const std::optional<AppUser> user = m_sessionUser ? m_sessionUser() : std::nullopt;
  const bool superAdmin = user && user->role == UserRole::superAdmin;
  // A principal may write only the school stored on their own account.
  const bool ownPrincipal = user && user->role == UserRole::principal && user->storedSchoolId() == school.id;
  if (!superAdmin && !ownPrincipal) throw StateError(::tr("Super Admin only", "केवल Super Admin"));
  cloud::Map data = school.toFirestore();
  if (!superAdmin) {
    cloud::Map offered;
    // Keys outside the allowlist are dropped silently rather than refused: a principal's save that
    // carries "status" still succeeds, but the status is not sent.
    for (const QString& key : data.keys()) {
      if (principalEditableFields().contains(key)) offered.insert(key, data.value(key));
    }
    data = offered;
  }
  try {
    // Merged, so the fields dropped above keep their stored values instead of being erased.
    co_await m_db.collection(QLatin1String(kCollection))
        .doc(school.id)
        .set(data, cloud::SetOptions::merged());
  } catch (const cloud::CloudException& e) {
    throw StateError(firebaseMessage(e));
  }
}

// Called before the first await of each restricted write, so a refused call has changed nothing.
void SchoolFirestoreService::requireSuperAdmin() const {
  const std::optional<AppUser> user = m_sessionUser ? m_sessionUser() : std::nullopt;
  if (!user || user->role != UserRole::superAdmin) {
    throw StateError(::tr("Super Admin only", "केवल Super Admin"));
  }
}

QCoro::Task<> SchoolFirestoreService::setSchoolStatus(QString actorName, QString actorUid, QString schoolId,
                                                      SchoolStatus status) {
  requireSuperAdmin();
  requireOneSegment(schoolId);
  // The flag is derived from the status in the same write, so the two agree afterwards; any status
  // but active clears it.
  const cloud::Map data{{"status", SchoolStatusX::name(status)},
                        {"active", status == SchoolStatus::active},
                        {"updatedByUid", actorUid},
                        {"updatedByName", actorName},
                        {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  co_await m_db.collection(QLatin1String(kCollection)).doc(schoolId).set(data, cloud::SetOptions::merged());
}

// Marks the school instead of removing its document. watchAllSchools then leaves it out and
// isUdiseUnique no longer counts its code. The merge keeps all other fields.
QCoro::Task<> SchoolFirestoreService::softDeleteSchool(QString actorName, QString actorUid,
                                                       QString schoolId) {
  requireSuperAdmin();
  requireOneSegment(schoolId);
  const cloud::Map data{{"status", SchoolStatusX::name(SchoolStatus::deleted)},
                        {"active", false},
                        {"deletedByUid", actorUid},
                        {"deletedByName", actorName},
                        {"deletedAt", cloud::FieldValue::serverTimestamp()},
                        {"updatedByUid", actorUid},
                        {"updatedByName", actorName},
                        {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  co_await m_db.collection(QLatin1String(kCollection)).doc(schoolId).set(data, cloud::SetOptions::merged());
}

QCoro::Task<bool> SchoolFirestoreService::isUdiseUnique(QString udiseCode,
                                                        std::optional<QString> excludeSchoolId) const {
  const cloud::QuerySnapshot found = co_await m_db.collection(QLatin1String(kCollection))
                                         .whereEqualTo(QStringLiteral("udiseCode"), udiseCode.trimmed())
                                         .limit(5)
                                         .get();
  for (const cloud::DocumentSnapshot& doc : found.docs()) {
    // The school being edited would otherwise find its own code and be reported as a duplicate.
    if (excludeSchoolId && doc.id() == *excludeSchoolId) continue;
    const std::optional<cloud::Value> status = doc.get(QStringLiteral("status"));
    // A missing status reads as active; a stored null or a non-text value is no deletion either.
    if (!status || status->toString() != QLatin1String("deleted")) co_return false;
  }
  co_return true;
}

const kit::Provider<SchoolFirestoreService> schoolFirestoreServiceProvider{
    "schoolFirestoreServiceProvider", [](kit::Ref& ref) {
      kit::ProviderContainer& container = ref.container();
      // Read at each check, not at creation: the session changes while the service lives.
      auto sessionUser = [&container]() -> std::optional<AppUser> {
        // The container is captured by reference and must outlive the service. Reading the state
        // at each call means a sign-out or role change takes effect at the next check.
        const AuthSessionState& state = container.read(authSessionProvider).state();
        // In any other phase the session counts as having no user, so the role checks refuse the
        // write.
        if (state.phase != AuthPhase::authenticated) return std::nullopt;
        return state.user;
      };
      return std::make_shared<SchoolFirestoreService>(ref.read(cloudAppProvider).firestore(), sessionUser);
    }};
