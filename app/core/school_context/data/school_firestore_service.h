#pragma once

#include "core/auth/domain/app_user.h"
#include "core/school_context/domain/school.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace cloud {
class CloudException;
class Firestore;
}  // namespace cloud

// One event of watchSchool: the school (none when its document is missing or empty), or the error of
// the read, a malformed document's included.
struct SchoolFeed {
  std::optional<School> school;
  std::optional<QString> error;
};

// One event of watchAllSchools: the schools that are not deleted, by name, or the listening query's error.
struct SchoolListFeed {
  QList<School> schools;
  std::optional<QString> error;
};

// The one access path to the "schools" collection. Every id that names a document must be one path
// segment: an id holding "/" would address another document.
class SchoolFirestoreService {
 public:
  static constexpr const char* kCollection = "schools";
  // The signed-in user of an authenticated session, or none.
  using SessionUser = std::function<std::optional<AppUser>()>;

  explicit SchoolFirestoreService(cloud::Firestore& db, SessionUser sessionUser = {})
      : m_db(db), m_sessionUser(std::move(sessionUser)) {}

  // The school of that id; none when its document is missing or empty. A failed read and a malformed
  // document both fail the task.
  QCoro::Task<std::optional<School>> getSchool(QString schoolId) const;
  // The school as anyone may read it (its public projection: no principal's contact or login code).
  QCoro::Task<std::optional<School>> getPublicSchool(QString schoolId) const;
  // The school's login code ("loginCode", written only by the server); none when the document or the
  // text is missing or empty. A failed read fails the task.
  QCoro::Task<std::optional<QString>> getLoginCode(QString schoolId) const;
  // getSchool's mapping for every snapshot of the school's document, while someone listens.
  kit::BroadcastStream<SchoolFeed> watchSchool(QString schoolId) const;
  // Every snapshot of the whole collection: documents that do not read and deleted schools left out,
  // sorted by name by character code (upper case first).
  kit::BroadcastStream<SchoolListFeed> watchAllSchools() const;

  // Only an authenticated super administrator (as setSchoolStatus): replaces the school's document with
  // toFirestore plus "createdAt" (server time); gives the id. A cloud error becomes a StateError with
  // firebaseMessage's text.
  QCoro::Task<QString> createSchool(School school);
  // Merges toFirestore into the school's document; keys it does not name stay. A super administrator
  // writes the whole record, the school's own principal only the fields of the edit page; anyone else
  // gets StateError "Super Admin only" and nothing is written. Errors as createSchool.
  QCoro::Task<> updateSchool(School school);
  // The fields of a school's edit page, which its own principal may change.
  static const QSet<QString>& principalEditableFields();
  // Only an authenticated super administrator: otherwise StateError "Super Admin only" and nothing is
  // written. "active" is written true exactly for the active status.
  QCoro::Task<> setSchoolStatus(QString actorName, QString actorUid, QString schoolId, SchoolStatus status);
  // Marks the school deleted (the document stays); the same check as setSchoolStatus.
  QCoro::Task<> softDeleteSchool(QString actorName, QString actorUid, QString schoolId);

  // True when no live school other than `excludeSchoolId` uses the code (blanks around it removed);
  // a document without "status" counts as live. Only the first five matches are looked at.
  QCoro::Task<bool> isUdiseUnique(QString udiseCode,
                                  std::optional<QString> excludeSchoolId = std::nullopt) const;

  // Whether the id names one document of "schools": not empty, no "/", not "." or "..".
  static bool isSchoolId(const QString& schoolId);

  // The text a cloud error shows: its message without surrounding blanks, or "Firebase error (<code>)".
  static QString firebaseMessage(const cloud::CloudException& error);

  // StateError "Super Admin only" unless the session is authenticated with a super administrator.
  void requireSuperAdmin() const;

 private:
  cloud::Firestore& m_db;
  SessionUser m_sessionUser;
};

extern const kit::Provider<SchoolFirestoreService> schoolFirestoreServiceProvider;
