/*
 * Loads, saves and caches the signed-in user's profile document. fetchProfile tries in turn a
 * fixed profile for the master e-mail, the copy in the secure store, one REST read and up to six
 * client reads; a cached copy is returned at once and refreshed in the background. REST and client
 * documents share one decoder and so most defaults. clearCache raises m_generation, after which
 * work begun under an older number can no longer start a cache write. Work that outlasts an await
 * checks an Alive token before it touches the service again.
 */
#include "core/auth/services/user_profile_service.h"

#include "cloud/cloud_app.h"
#include "core/auth/services/firebase_auth_service.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/logging/app_logger.h"
#include "core/security/secure_store_provider.h"
#include "kit/async.h"

using namespace std::chrono_literals;

const kit::Provider<UserProfileService> userProfileServiceProvider{
    "userProfileServiceProvider", [](kit::Ref& ref) {
      // The service keeps references to the Firestore client and the auth service, so both must
      // outlive it.
      return std::make_shared<UserProfileService>(
          ref.read(cloudAppProvider).firestore(), sharedSecureStore(ref),
          ref.read(firebaseAuthServiceProvider), ref.read(deploymentSettingsProvider));
    }};

namespace {

std::optional<QString> optionalProfileText(const QVariant& v) {
  // The type is tested because toString() would also turn a number into text: a stored 5 counts as
  // missing, not as "5".
  if (v.typeId() == QMetaType::QString) return v.toString();
  return std::nullopt;
}

QStringList textList(const QVariant& v) {
  QStringList out;
  for (const QVariant& item : v.toList()) {
    // Entries that are not texts are dropped, so a list of "a", 5 and "b" gives "a" and "b".
    if (item.typeId() == QMetaType::QString) out << item.toString();
  }
  return out;
}

// Shared by both decoders; only the fallbacks of name and e-mail differ.
AppUser decodeProfile(const QString& uid, const QVariantMap& d, const QString& fallbackName,
                      const QString& fallbackEmail) {
  AppUser u;
  u.uid = uid;
  u.name = optionalProfileText(d.value("name"))
               .value_or(fallbackName.isEmpty() ? QStringLiteral("User") : fallbackName);
  u.email = optionalProfileText(d.value("email")).value_or(fallbackEmail);
  u.role = roleFromDocument(optionalProfileText(d.value("role")));
  u.status = UserAccountStatusX::fromFirestore(optionalProfileText(d.value("status")));
  const std::optional<QString> school = optionalProfileText(d.value("schoolId"));
  u.schoolId = school.value_or(QStringLiteral("school_001"));
  // Remembers that the default was filled in, so a missing school can be told from a stored
  // "school_001".
  u.schoolIdDefaulted = !school;
  u.className = optionalProfileText(d.value("className"));
  u.ngoId = optionalProfileText(d.value("ngoId"));
  u.approvedBy = optionalProfileText(d.value("approvedBy"));
  u.mustChangePassword =
      d.value("mustChangePassword").typeId() == QMetaType::Bool && d.value("mustChangePassword").toBool();
  u.linkedStudentIds = textList(d.value("linkedStudentIds"));
  return u;
}

}  // namespace

UserProfileService::UserProfileService(cloud::Firestore& db, std::shared_ptr<kit::SecureStore> store,
                                       FirebaseAuthService& auth, DeploymentSettings settings,
                                       kit::Clock* clock)
    : m_db(db), m_store(std::move(store)), m_auth(auth), m_settings(std::move(settings)), m_clock(clock) {}

// Built from the identity account alone, so no stored role or status can change it.
AppUser UserProfileService::_masterSuperAdminUser(const cloud::User& user) const {
  AppUser u;
  u.uid = user.uid;
  u.name = user.displayName.isEmpty() ? QStringLiteral("Super Admin") : user.displayName;
  u.email = user.email;
  u.role = UserRole::superAdmin;
  u.schoolId = QStringLiteral("school_001");
  u.schoolIdDefaulted = true;
  u.status = UserAccountStatus::approved;
  u.approvedBy = QStringLiteral("system");
  return u;
}

AppUser UserProfileService::_fromFirestore(const cloud::Map& data, const cloud::User& user) {
  return decodeProfile(user.uid, data.toVariantMap(), user.displayName, user.email);
}

AppUser UserProfileService::_userFromUidDoc(const QString& uid, const QVariantMap& fields) {
  // No identity account is at hand here, so a missing name becomes "User" and a missing e-mail
  // stays empty.
  return decodeProfile(uid, fields, QString(), QString());
}

QCoro::Task<std::optional<AppUser>> UserProfileService::fetchProfile(cloud::User user) {
  kit::Clock& clock = m_clock ? *m_clock : kit::Clock::instance();
  // Taken before the first await: if the cache is cleared while this load runs, _cacheUser sees
  // the difference and drops the result.
  const quint64 generation = m_generation;
  // The session awaits this from its own background work: a disposed service is not touched.
  const kit::Alive alive = m_tasks.alive();

  if (_isMasterSuperAdminEmail(user.email)) {
    const AppUser master = _masterSuperAdminUser(user);
    // The result of the save is not looked at; the master profile is returned even when the write
    // was refused.
    co_await saveProfile(master);
    co_return master;
  }

  const auto cached = co_await _readCache();
  if (!alive) co_return std::nullopt;
  // The store has a single cache key for all users, so the uid decides whether the copy belongs to
  // this one.
  if (cached && cached->uid == user.uid) {
    // The copy returned may be older than the server's; a newer one arrives later through
    // m_refreshed.
    _backgroundRefresh(user, generation);
    co_return cached;
  }

  AppLogger::info(QStringLiteral("fetchProfile: trying Firestore REST (getIdToken)..."),
                  QStringLiteral("Auth"));
  try {
    const auto token = co_await kit::withTimeout(m_auth.idToken(false), 8s, clock);
    if (!alive) co_return std::nullopt;
    if (!token || token->isEmpty()) {
      AppLogger::info(QStringLiteral("fetchProfile: getIdToken() returned null"), QStringLiteral("Auth"));
    } else {
      const auto fields =
          co_await m_auth.fetchFirestoreDocumentViaRest(*token, QStringLiteral("users/") + user.uid);
      if (!alive) co_return std::nullopt;
      if (fields) {
        const AppUser profile = _userFromUidDoc(user.uid, *fields);
        co_await _cacheUser(profile, generation);
        AppLogger::info(QStringLiteral("fetchProfile: Firestore REST succeeded (") + user.uid + ")",
                        QStringLiteral("Auth"));
        co_return profile;
      }
      AppLogger::info(QStringLiteral("fetchProfile: Firestore REST returned no document"),
                      QStringLiteral("Auth"));
    }
  } catch (const std::exception& e) {
    // Not final: control goes on to the client reads below.
    AppLogger::warning(
        QStringLiteral("fetchProfile: Firestore REST attempt failed: ") + QString::fromUtf8(e.what()),
        QStringLiteral("Auth"));
  }

  // The pauses grow from 700 ms to 3500 ms and add up to 10.5 s. With six limits of 8 s, the loop
  // can last about 58.5 s.
  for (int attempt = 1; attempt <= 6; ++attempt) {
    if (attempt > 1) co_await kit::delay(std::chrono::milliseconds(700 * (attempt - 1)), clock);
    if (!alive) co_return std::nullopt;
    try {
      const auto snap =
          co_await kit::withTimeout(m_db.doc(QStringLiteral("users/") + user.uid).get(), 8s, clock);
      if (!alive) co_return std::nullopt;
      if (!snap) continue;  // the time limit: next try
      if (snap->exists() && !snap->data().isEmpty()) {
        const AppUser profile = _fromFirestore(snap->data(), user);
        co_await _cacheUser(profile, generation);
        co_return profile;
      }
      if (!snap->exists()) {
        // The profile is gone, so its cached copy must go too. clearCache also raises the
        // generation, which stops earlier loads from writing it back. A document that exists but
        // is empty leaves the cache alone.
        co_await clearCache();
        co_return std::nullopt;
      }
      co_return std::nullopt;
    } catch (const cloud::CloudException& e) {
      // These two refusals can be temporary right after a sign-in, so they are tried again; any
      // other cloud error ends the search.
      if (e.code() == "permission-denied" || e.code() == "unauthenticated") continue;
      co_return std::nullopt;
    } catch (...) {
      continue;
    }
  }
  co_return std::nullopt;
}

void UserProfileService::_backgroundRefresh(cloud::User user, quint64 generation) {
  // Takes everything as parameters and captures nothing. Captures would die with the lambda when
  // this method returns, while parameters live on in the coroutine's own frame.
  auto refresh = [](kit::Alive alive, UserProfileService* self, cloud::User u, quint64 gen) -> QCoro::Task<> {
    try {
      // Asks the server itself, since an answer from the client's local copy could be as old as
      // the cached profile.
      const auto snap = co_await self->m_db.doc(QStringLiteral("users/") + u.uid).get(cloud::Source::Server);
      if (!alive) co_return;
      if (snap.exists() && !snap.data().isEmpty()) {
        const AppUser fresh = _fromFirestore(snap.data(), u);
        co_await self->_cacheUser(fresh, gen);
        // alive is tested again because the cache write suspended, and it must come first, before
        // self is read. The generation keeps a profile from being reported after a sign-out
        // cleared the cache.
        if (alive && gen == self->m_generation && self->m_refreshed) self->m_refreshed(fresh);
      }
    } catch (...) {
    }
  };
  m_tasks.spawn(refresh(m_tasks.alive(), this, std::move(user), generation), QStringLiteral("UserProfileService"));
}

QCoro::Task<AppUser> UserProfileService::userFromRestDocument(QString uid, QVariantMap fields) {
  const AppUser profile = _userFromUidDoc(uid, fields);
  co_await _cacheUser(profile, m_generation);
  co_return profile;
}

QCoro::Task<> UserProfileService::_cacheUser(AppUser profile, quint64 generation) {
  // A load that began before a sign-out or a newer sign-in must not bring its copy back.
  if (generation != m_generation) co_return;
  co_await m_store->write(kCacheKey, profile.toJsonText());
}

QCoro::Task<bool> UserProfileService::saveProfile(AppUser profile) {
  const kit::Alive alive = m_tasks.alive();
  const quint64 generation = m_generation;
  try {
    const cloud::DocumentReference ref = m_db.doc(QStringLiteral("users/") + profile.uid);
    // Missing optional values are written as null: in a merged write, a key left out would keep
    // its old value.
    cloud::Map doc{{"uid", profile.uid},
                   {"name", profile.name},
                   {"email", profile.email},
                   {"role", UserRoleX::name(profile.role)},
                   {"status", UserAccountStatusX::name(profile.status)},
                   // A profile that names no school (the master administrator's) keeps none:
                   // the shown default is not a school, and the rules refuse writing one.
                   {"schoolId", profile.storedSchoolId() ? cloud::Value(*profile.storedSchoolId()) : cloud::Value()},
                   {"className", profile.className ? cloud::Value(*profile.className) : cloud::Value()},
                   {"ngoId", profile.ngoId ? cloud::Value(*profile.ngoId) : cloud::Value()},
                   {"approvedBy", profile.approvedBy ? cloud::Value(*profile.approvedBy) : cloud::Value()},
                   {"mustChangePassword", profile.mustChangePassword}};
    // Inserted even when empty, so that removing the last linked student also empties the stored
    // list.
    cloud::Array linked;
    for (const QString& s : profile.linkedStudentIds) linked.push_back(cloud::Value(s));
    doc.insert("linkedStudentIds", cloud::Value(linked));
    // An empty number is left out, so the merge keeps a stored one; decodeProfile does not read
    // this key back.
    if (!profile.mobile.isEmpty()) doc.insert("mobile", profile.mobile);
    doc.insert("updatedAt", cloud::FieldValue::serverTimestamp());
    // Other parts keep their own keys in this document (push token, permissions, photo):
    // merge, and stamp the creation time only when the document is new.
    const cloud::DocumentSnapshot existing = co_await ref.get();
    if (!existing.exists()) doc.insert("createdAt", cloud::FieldValue::serverTimestamp());
    co_await ref.set(doc, cloud::SetOptions::merged());
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("saveProfile refused: ") + QString::fromUtf8(e.what()), QStringLiteral("Auth"));
    co_return false;
  }
  // The document is already written, so the answer is true even if the service has gone; only the
  // cache is skipped.
  if (!alive) co_return true;
  co_await _cacheUser(profile, generation);
  co_return true;
}

QCoro::Task<bool> UserProfileService::clearMustChangePassword(AppUser profile) {
  const kit::Alive alive = m_tasks.alive();
  const quint64 generation = m_generation;
  try {
    // Nothing but the flag: the user may write no other key of this document about themselves.
    // Built apart: GCC 12 cannot compile a braced list inside an awaited expression.
    const cloud::Map onlyTheFlag{{"mustChangePassword", false}};
    // update() fails when the document does not exist, where a merged set would create one holding
    // only this flag.
    co_await m_db.doc(QStringLiteral("users/") + profile.uid).update(onlyTheFlag);
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("clearMustChangePassword failed: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("Auth"));
    co_return false;
  }
  if (!alive) co_return true;
  // Changed only after the server accepted the write, so the cache never runs ahead of it. This is
  // the method's own copy; the caller's profile keeps its flag.
  profile.mustChangePassword = false;
  co_await _cacheUser(profile, generation);
  co_return true;
}

QCoro::Task<> UserProfileService::clearCache() {
  // Raised before the await, so a load that ends while the removal is running already finds a
  // newer number.
  ++m_generation;
  co_await m_store->remove(kCacheKey);
}

QCoro::Task<std::optional<AppUser>> UserProfileService::_readCache() {
  const kit::SecureResult r = co_await m_store->read(kCacheKey);
  // A failed read counts as an empty cache, which sends fetchProfile on to the network.
  if (!r.isOk() || r.value.isEmpty()) co_return std::nullopt;
  co_return AppUser::fromJsonText(r.value);
}
