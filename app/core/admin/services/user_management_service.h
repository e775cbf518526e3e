#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"
#include "cloud/firestore.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class Firestore;
class WriteBatch;
}  // namespace cloud
class FirebaseAuthService;

// The administration view of "users": lists with a local copy for offline screens, and the plain
// changes to a user's document. Each change takes the acting user and is refused (StateError, nothing
// written) unless the actor may manage the account, before and after the change, and may give the role.
// The batch forms are for services that have made those checks themselves.
class UserManagementService {
 public:
  // Holds e-mails and mobile numbers, so sign-out removes it.
  static constexpr const char* kCacheKey = "cached_managed_users";
  static constexpr const char* kAnalyticsKey = "cached_admin_analytics";
  static constexpr int kLiveLimit = 500;

  UserManagementService(cloud::Firestore& db, FirebaseAuthService& auth) : m_db(db), m_auth(auth) {}

  // The cached list first (also when empty), then every live list of up to 500 users (of those the
  // actor's reach names, when one is given).
  kit::BroadcastStream<QList<ManagedUser>> watchAllUsers(std::optional<AppUser> actor = std::nullopt);
  // The users a query may ask for on the actor's behalf: a list must hold only what the rules let
  // them read (every user for a super administrator, their NGO's or their school's for the others).
  static cloud::Query usersInReach(cloud::Firestore& db, const AppUser& actor);
  // The school's cached users first when there are any, then the live ones.
  kit::BroadcastStream<QList<ManagedUser>> watchUsersForSchool(QString schoolId);
  // The users of the schools the actor reaches (every user for a super administrator).
  QCoro::Task<QList<ManagedUser>> fetchAllUsers(AppUser actor);
  // One user's document; none when it does not exist.
  QCoro::Task<std::optional<ManagedUser>> fetchUser(QString uid);

  // A self-registered public user in no school yet: any administrator may take them in by approval.
  static bool isUnplacedApplicant(const ManagedUser& user);
  // Throws ArgumentError for a principal or teacher administrator without a real school.
  static void requireRealSchool(UserRole role, const std::optional<QString>& schoolId);
  // Throws ArgumentError for a principal or teacher administrator without a real school.
  QCoro::Task<> approveUser(AppUser actor, std::optional<QString> ngoId, UserRole role,
                            std::optional<QString> schoolId, QString userId, QStringList assignedClasses = {},
                            std::optional<QString> className = std::nullopt,
                            std::optional<QString> createdByUid = std::nullopt);
  // The user's document must exist for these.
  QCoro::Task<> rejectUser(AppUser actor, QString userId);
  QCoro::Task<> assignRole(AppUser actor, UserRole role, QString userId);
  QCoro::Task<> updateStatus(AppUser actor, UserAccountStatus status, QString userId);
  QCoro::Task<> deactivateUser(AppUser actor, QString userId);
  // None when the reset e-mail was sent, else the reason.
  QCoro::Task<std::optional<QString>> resetPassword(QString email);

  // The same changes added to a batch, for callers that write several documents together.
  void approveUserIn(cloud::WriteBatch& batch, const QString& actorUid, const std::optional<QString>& ngoId,
                     UserRole role, const std::optional<QString>& schoolId, const QString& userId,
                     const QStringList& assignedClasses = {}, const std::optional<QString>& className = {},
                     const std::optional<QString>& createdByUid = {});
  void rejectUserIn(cloud::WriteBatch& batch, const QString& actorUid, const QString& userId);
  void assignRoleIn(cloud::WriteBatch& batch, const QString& actorUid, UserRole role, const QString& userId);
  void updateStatusIn(cloud::WriteBatch& batch, const QString& actorUid, UserAccountStatus status,
                      const QString& userId);

  // Removes the local copy (at sign-out); does nothing when the settings box is not open.
  static void clearCachedUsers();

  static QList<ManagedUser> _loadCachedUsers();
  static void _cacheUsers(const QList<ManagedUser>& users);
  static void _mergeCacheUsers(const QList<ManagedUser>& users);

 private:
  // The account as it stands, refused unless the actor may manage it; none when it has no document.
  QCoro::Task<std::optional<ManagedUser>> _managed(const AppUser& actor, const QString& userId,
                                                   bool mustExist, bool applicantsToo = false);

  cloud::Firestore& m_db;
  FirebaseAuthService& m_auth;
};

extern const kit::Provider<UserManagementService> userManagementServiceProvider;
