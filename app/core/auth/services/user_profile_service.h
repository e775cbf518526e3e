#pragma once

#include "cloud/auth.h"
#include "core/auth/domain/app_user.h"
#include "core/config/deployment_settings.h"
#include "kit/clock.h"
#include "kit/provider.h"
#include "kit/secure_store.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {
class Firestore;
class Map;
}  // namespace cloud
class FirebaseAuthService;

// Loads, caches and saves the signed-in user's profile.
class UserProfileService {
 public:
  static constexpr const char* kCacheKey = "cached_app_user";

  UserProfileService(cloud::Firestore& db, std::shared_ptr<kit::SecureStore> store, FirebaseAuthService& auth,
                     DeploymentSettings settings, kit::Clock* clock = nullptr);

  // Master list, then the local copy, then the document REST read, then the client read.
  QCoro::Task<std::optional<AppUser>> fetchProfile(cloud::User user);
  // Decodes a REST-read document and keeps it as the local copy.
  QCoro::Task<AppUser> userFromRestDocument(QString uid, QVariantMap fields);
  // Merges the profile into the user's document and, only once the cloud accepted it, keeps it as the
  // local copy: a refused change never reaches the next start. False when the cloud refused or failed.
  QCoro::Task<bool> saveProfile(AppUser profile);
  // After the user has set their own password: a plain update of that one key of the user's own
  // document, then the local copy without the flag. False when the document could not be written
  // (then the local copy keeps the flag too).
  QCoro::Task<bool> clearMustChangePassword(AppUser profile);
  // Removes the local copy; no load still under way may bring it back.
  QCoro::Task<> clearCache();
  QCoro::Task<std::optional<AppUser>> _readCache();

  // Starts a new generation of loads: a local-copy write of an older one is dropped.
  // The session calls it whenever a sign-in starts or a session ends.
  void beginGeneration() { ++m_generation; }

  // Told of the profile a refresh behind a cached answer found on the server, once it is the local
  // copy (the session follows a role or status an administrator changed meanwhile).
  void setRefreshListener(std::function<void(const AppUser&)> listener) { m_refreshed = std::move(listener); }

  // The refreshes started behind a cached answer (tests wait for it to be idle).
  const kit::TaskScope& backgroundTasks() const { return m_tasks; }

  AppUser _masterSuperAdminUser(const cloud::User& user) const;
  bool _isMasterSuperAdminEmail(const QString& email) const { return m_settings.isMasterSuperAdmin(email); }
  static AppUser _fromFirestore(const cloud::Map& data, const cloud::User& user);
  static AppUser _userFromUidDoc(const QString& uid, const QVariantMap& fields);

 private:
  QCoro::Task<> _cacheUser(AppUser profile, quint64 generation);
  void _backgroundRefresh(cloud::User user, quint64 generation);

  cloud::Firestore& m_db;
  std::shared_ptr<kit::SecureStore> m_store;
  FirebaseAuthService& m_auth;
  DeploymentSettings m_settings;
  kit::Clock* m_clock;
  quint64 m_generation = 1;
  std::function<void(const AppUser&)> m_refreshed;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<UserProfileService> userProfileServiceProvider;
