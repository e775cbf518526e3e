/*
 * Reads and changes accounts in the users collection and keeps a local copy of the list to show
 * before live data arrives. The watch methods start from cached users, then store and publish each
 * decoded snapshot. The batch methods, such as assignRoleIn, only queue writes that the caller
 * commits, and leave permission checks to the caller. Their counterparts that take an AppUser
 * check the actor through _managed and write at once. Cache failures are swallowed, so storage
 * trouble does not stop a live list.
 */
#include "core/admin/services/user_management_service.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/state_error.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/services/firebase_auth_service.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include "cloud/firestore.h"

#include <QVariantList>

#include <cstdio>
#include <memory>

const kit::Provider<UserManagementService> userManagementServiceProvider{
    "userManagementServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<UserManagementService>(ref.read(cloudAppProvider).firestore(),
                                                     ref.read(firebaseAuthServiceProvider));
    }};

namespace {

const QString kSettings = QStringLiteral("settings");

// Returns null rather than opening the box, so each caller must handle a box that is not open.
kit::Box* settingsBox() {
  kit::BoxStore& store = kit::BoxStore::instance();
  return store.isBoxOpen(kSettings) ? &store.box(kSettings) : nullptr;
}

QList<ManagedUser> decodeAll(const cloud::QuerySnapshot& snap) {
  QList<ManagedUser> users;
  // An exception from one document discards the whole list; the live listeners catch it and keep
  // what they last showed.
  for (const cloud::DocumentSnapshot& doc : snap.docs())
    users << ManagedUser::fromFirestore(doc.id(), doc.data());
  ManagedUser::sortNewestFirst(users);
  return users;
}

void writeCache(const QList<ManagedUser>& users) {
  kit::Box* box = settingsBox();
  // Throwing instead of returning quietly lets _cacheUsers stop before it touches the head counts.
  if (!box) throw kit::StoreError(QStringLiteral("settings box is not open"));
  QVariantList list;
  for (const ManagedUser& u : users) list << QVariant::fromValue(u.toJson());
  box->put(QString::fromLatin1(UserManagementService::kCacheKey), kit::encodeJson(list));
}

// Keeps the console's cached head counts in step with the list just cached.
void updateAnalyticsCounts(const QList<ManagedUser>& users) {
  kit::Box* box = settingsBox();
  const QString key = QString::fromLatin1(UserManagementService::kAnalyticsKey);
  // Counts are refreshed only inside an entry that already exists; none is created here.
  if (!box || !box->contains(key)) return;
  const QVariant stored = box->get(key);
  if (stored.isNull()) return;
  qint64 admins = 0, teachers = 0, parents = 0, students = 0;
  for (const ManagedUser& u : users) {
    // The four administrative roles share one total, and publicUser is in no total. One principal,
    // one teacherAdmin, two teachers and one publicUser give 2 admins and 2 teachers.
    switch (u.role) {
      case UserRole::superAdmin:
      case UserRole::ngoAdmin:
      case UserRole::principal:
      case UserRole::teacherAdmin: ++admins; break;
      case UserRole::teacher: ++teachers; break;
      case UserRole::parent: ++parents; break;
      case UserRole::student: ++students; break;
      case UserRole::publicUser: break;
    }
  }
  const auto json = kit::parseJson(stored.toString().toUtf8());
  if (!json || !json->is_object()) return;
  // The stored object is edited instead of rebuilt, so figures under other keys survive and the
  // keys keep their order.
  kit::OrderedMap map = kit::fromOrderedJson(*json, kit::JsonObjects::Ordered).value<kit::OrderedMap>();
  map.insert("totalAdmins", admins);
  map.insert("totalStudents", students);
  map.insert("totalTeachers", teachers);
  map.insert("totalParents", parents);
  box->put(key, kit::encodeJson(QVariant::fromValue(map)));
}

cloud::DocumentReference userDoc(cloud::Firestore& db, const QString& uid) {
  return db.collection("users").doc(uid);
}

cloud::Map plainUpdate(const QString& key, const QString& value, const QString& actorUid) {
  // approvedBy records whoever made the change, for role and status changes alike, a rejection
  // included.
  return cloud::Map{
      {key, value}, {"approvedBy", actorUid}, {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

}  // namespace

// --- cache ---

QList<ManagedUser> UserManagementService::_loadCachedUsers() {
  // A closed box, a missing entry, broken JSON and an exception all end as an empty list, so
  // callers see them the same way as having no cache.
  try {
    kit::Box* box = settingsBox();
    if (!box) return {};
    const QVariant stored = box->get(QString::fromLatin1(kCacheKey));
    if (!stored.isValid() || stored.isNull()) return {};
    const auto json = kit::parseJson(stored.toString().toUtf8());
    if (!json || !json->is_array()) return {};
    QList<ManagedUser> users;
    for (const QVariant& entry : kit::fromOrderedJson(*json).toList()) {
      // A single malformed entry discards the whole cache rather than yielding a partial list.
      if (entry.typeId() != QMetaType::QVariantMap) return {};
      const cloud::Map data = cloud::Map::fromVariantMap(entry.toMap());
      // On the server the uid is the document id, but a cached entry has no such id and carries it
      // as a field, so it is read back before decoding.
      const QString uid = DocumentReader(data).text("uid").value_or(QString());
      users << ManagedUser::fromFirestore(uid, data);
    }
    return users;
  } catch (...) {
    return {};
  }
}

void UserManagementService::_cacheUsers(const QList<ManagedUser>& users) {
  // The two steps are guarded separately. A failed list write returns, so the counts never
  // describe a list that was not stored, while a failed count update leaves the stored list in
  // place.
  try {
    writeCache(users);
  } catch (...) {
    return;
  }
  try {
    updateAnalyticsCounts(users);
  } catch (...) {
  }
}

void UserManagementService::_mergeCacheUsers(const QList<ManagedUser>& users) {
  try {
    // Users are matched by uid: a cache of A, B merged with a newer B and a new C gives A, newer
    // B, C. Entries absent from the input stay, and the head counts are left alone.
    QList<ManagedUser> merged = _loadCachedUsers();
    for (const ManagedUser& u : users) {
      auto it =
          std::find_if(merged.begin(), merged.end(), [&u](const ManagedUser& c) { return c.uid == u.uid; });
      if (it != merged.end()) {
        *it = u;
      } else {
        merged << u;
      }
    }
    writeCache(merged);
  } catch (...) {
  }
}

void UserManagementService::clearCachedUsers() {
  try {
    // Only the user list goes; the head counts under kAnalyticsKey stay.
    if (kit::Box* box = settingsBox()) box->remove(QString::fromLatin1(kCacheKey));
  } catch (...) {
  }
}

// --- lists ---

cloud::Query UserManagementService::usersInReach(cloud::Firestore& db, const AppUser& actor) {
  if (actor.role == UserRole::superAdmin) return db.collection("users");
  // An NGO administrator without an NGO reaches every school, as the hierarchy has it.
  if (actor.role == UserRole::ngoAdmin) {
    return actor.ngoId ? db.collection("users").whereEqualTo("ngoId", *actor.ngoId) : db.collection("users");
  }
  // Roles not handled above are held to the actor's own school, whatever their rank.
  return db.collection("users").whereEqualTo("schoolId", actor.schoolId);
}

kit::BroadcastStream<QList<ManagedUser>> UserManagementService::watchAllUsers(std::optional<AppUser> actor) {
  kit::BroadcastStream<QList<ManagedUser>> stream;
  // Both hooks share this registration: the first fills it with the live listener and the second
  // removes that listener. Shared ownership keeps it alive after this method has returned.
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  auto publish = stream.sink();
  cloud::Firestore* db = &m_db;
  stream.setHooks(
      [db, registration, publish, actor] {
        // The cached list goes out first, even when it is empty, so subscribers need not wait for
        // the server.
        publish(_loadCachedUsers());
        *registration =
            (actor ? usersInReach(*db, *actor) : cloud::Query(db->collection("users")))
                .limit(kLiveLimit)
                .snapshots(
                    [publish](const cloud::QuerySnapshot& snap) {
                      QList<ManagedUser> users;
                      try {
                        users = decodeAll(snap);
                      } catch (const std::exception& e) {
                        std::fprintf(stdout, "[Users] live read failed: %s — showing cached list\n",
                                     e.what());
                        // Returning here leaves both the cache and the last published list
                        // untouched.
                        return;
                      }
                      // This snapshot replaces the whole cached list, unlike the merge in
                      // watchUsersForSchool.
                      _cacheUsers(users);
                      publish(users);
                    },
                    [](const cloud::CloudException& e) {
                      std::fprintf(stdout, "[Users] live read failed: %s — showing cached list\n",
                                   qPrintable(e.message()));
                    });
      },
      [registration] { registration->remove(); });
  return stream;
}

kit::BroadcastStream<QList<ManagedUser>> UserManagementService::watchUsersForSchool(QString schoolId) {
  kit::BroadcastStream<QList<ManagedUser>> stream;
  auto registration = std::make_shared<cloud::ListenerRegistration>();
  auto publish = stream.sink();
  cloud::Firestore* db = &m_db;
  stream.setHooks(
      [db, schoolId, registration, publish] {
        QList<ManagedUser> cached;
        for (const ManagedUser& u : _loadCachedUsers()) {
          if (u.schoolId == schoolId) cached << u;
        }
        // An empty result is not published, so a school that was never cached does not briefly
        // appear to have no users.
        if (!cached.isEmpty()) publish(cached);
        *registration = db->collection("users")
                            .whereEqualTo("schoolId", schoolId)
                            .snapshots(
                                [publish](const cloud::QuerySnapshot& snap) {
                                  QList<ManagedUser> users;
                                  try {
                                    users = decodeAll(snap);
                                  } catch (...) {
                                    return;
                                  }
                                  // The snapshot covers one school only, so calling _cacheUsers
                                  // here would drop the users of other schools from the cache.
                                  _mergeCacheUsers(users);
                                  publish(users);
                                },
                                [](const cloud::CloudException&) {});
      },
      [registration] { registration->remove(); });
  return stream;
}

QCoro::Task<QList<ManagedUser>> UserManagementService::fetchAllUsers(AppUser actor) {
  // Roles without administrative access get an empty list rather than an error, and no query is
  // sent.
  if (!RoleHierarchy::canAccessHierarchicalAdmin(actor.role)) co_return QList<ManagedUser>{};
  const cloud::QuerySnapshot snap = co_await usersInReach(m_db, actor).get();
  QList<ManagedUser> users = decodeAll(snap);
  // The query filters on one field at most. Testing each decoded user with reaches applies the
  // full access rule to whatever the query let through.
  users.removeIf([&](const ManagedUser& u) { return !AdminAccess::reaches(actor, u); });
  co_return users;
}

QCoro::Task<std::optional<ManagedUser>> UserManagementService::fetchUser(QString uid) {
  // An empty id cannot name a document, so it is answered as not found before a reference is
  // built.
  if (uid.isEmpty()) co_return std::nullopt;
  const cloud::DocumentSnapshot doc = co_await userDoc(m_db, uid).get();
  if (!doc.exists()) co_return std::nullopt;
  co_return ManagedUser::fromFirestore(uid, doc.data());
}

// --- changes ---

bool UserManagementService::isUnplacedApplicant(const ManagedUser& user) {
  const std::optional<QString> school = user.storedSchoolId();
  // A publicUser with no stored school, or with the open one, counts as unplaced. Once another
  // school is stored, the ordinary management rules apply.
  return user.role == UserRole::publicUser && (!school || *school == QStringLiteral("lumora_open"));
}

void UserManagementService::requireRealSchool(UserRole role, const std::optional<QString>& schoolId) {
  // Other roles pass without a school. For the two checked here blanks are trimmed first, so a
  // school id of three spaces is refused just like an empty one.
  if (role != UserRole::principal && role != UserRole::teacherAdmin) return;
  const QString trimmed = schoolId.value_or(QString()).trimmed();
  if (trimmed.isEmpty() || trimmed == QStringLiteral("lumora_open")) {
    throw ArgumentError(QStringLiteral("approveUser: principal/teacherAdmin के लिए असली schoolId दें"));
  }
}

void UserManagementService::approveUserIn(cloud::WriteBatch& batch, const QString& actorUid,
                                          const std::optional<QString>& ngoId, UserRole role,
                                          const std::optional<QString>& schoolId, const QString& userId,
                                          const QStringList& assignedClasses,
                                          const std::optional<QString>& className,
                                          const std::optional<QString>& createdByUid) {
  requireRealSchool(role, schoolId);
  cloud::Map data{{"status", UserAccountStatusX::name(UserAccountStatus::approved)},
                  {"role", UserRoleX::name(role)},
                  {"approvedBy", actorUid}};
  // Values that were not given are left out instead of written as null, so the merge keeps what
  // the account already holds. An empty class list likewise does not clear stored classes.
  if (schoolId && !schoolId->trimmed().isEmpty()) data.insert("schoolId", *schoolId);
  if (ngoId) data.insert("ngoId", *ngoId);
  if (className) data.insert("className", *className);
  if (createdByUid) data.insert("createdByUid", *createdByUid);
  if (!assignedClasses.isEmpty()) data.insert("assignedClasses", textArray(assignedClasses));
  data.insert("approvedAt", cloud::FieldValue::serverTimestamp());
  data.insert("updatedAt", cloud::FieldValue::serverTimestamp());
  // A merged set also creates the document when there is none, which approveUser permits. The role
  // and status updates below need an existing document and fail without one.
  batch.set(userDoc(m_db, userId), data, cloud::SetOptions::merged());
}

void UserManagementService::rejectUserIn(cloud::WriteBatch& batch, const QString& actorUid,
                                         const QString& userId) {
  updateStatusIn(batch, actorUid, UserAccountStatus::rejected, userId);
}

void UserManagementService::assignRoleIn(cloud::WriteBatch& batch, const QString& actorUid, UserRole role,
                                         const QString& userId) {
  batch.update(userDoc(m_db, userId), plainUpdate("role", UserRoleX::name(role), actorUid));
}

void UserManagementService::updateStatusIn(cloud::WriteBatch& batch, const QString& actorUid,
                                           UserAccountStatus status, const QString& userId) {
  batch.update(userDoc(m_db, userId), plainUpdate("status", UserAccountStatusX::name(status), actorUid));
}

QCoro::Task<std::optional<ManagedUser>> UserManagementService::_managed(const AppUser& actor,
                                                                        const QString& userId,
                                                                        bool mustExist, bool applicantsToo) {
  const std::optional<ManagedUser> target = co_await fetchUser(userId);
  // An unplaced applicant skips requireMayManage, which would test an account that has no school
  // yet. That takes both a caller that asks for applicantsToo and an actor with administrative
  // access.
  const bool applicant = applicantsToo && target && isUnplacedApplicant(*target) &&
                         RoleHierarchy::canAccessHierarchicalAdmin(actor.role);
  if (target && !applicant) {
    AdminAccess::requireMayManage(actor, *target);
  } else if (mustExist || !RoleHierarchy::canAccessHierarchicalAdmin(actor.role)) {
    // A missing account ends here when one is required or when the actor has no administrative
    // access. Otherwise it yields an empty result, which approveUser treats as an account still to
    // be created.
    throw StateError(QStringLiteral("Not authorized to manage ") + userId);
  }
  co_return target;
}

QCoro::Task<> UserManagementService::approveUser(AppUser actor, std::optional<QString> ngoId, UserRole role,
                                                 std::optional<QString> schoolId, QString userId,
                                                 QStringList assignedClasses, std::optional<QString> className,
                                                 std::optional<QString> createdByUid) {
  requireRealSchool(role, schoolId);
  const std::optional<ManagedUser> target = co_await _managed(actor, userId, false, true);
  // Keeping a role needs no right to create it. Approving a stored teacher as teacher skips
  // canCreateRole, while turning a teacher into a principal, or approving a missing account,
  // requires it.
  if ((!target || target->role != role) && !RoleHierarchy::canCreateRole(actor.role, role)) {
    throw StateError(QStringLiteral("Cannot assign ") + UserRoleX::label(role));
  }
  // The account as the approval leaves it must still be one the actor manages.
  ManagedUser after = target.value_or(ManagedUser{});
  after.uid = userId;
  after.role = role;
  if (schoolId && !schoolId->trimmed().isEmpty()) {
    after.schoolId = *schoolId;
    after.schoolIdDefaulted = false;
  } else if (!target) {
    // With neither an account nor a given school, schoolId is only the default-constructed value,
    // so the flag marks it as not chosen by anyone.
    after.schoolIdDefaulted = true;
  }
  if (ngoId) after.ngoId = ngoId;
  // A missing account has no name, so the uid stands in for it during the check.
  if (after.name.isEmpty()) after.name = userId;
  AdminAccess::requireMayManage(actor, after);
  cloud::WriteBatch batch = m_db.batch();
  approveUserIn(batch, actor.uid, ngoId, role, schoolId, userId, assignedClasses, className, createdByUid);
  co_await batch.commit();
}

QCoro::Task<> UserManagementService::rejectUser(AppUser actor, QString userId) {
  co_await updateStatus(actor, UserAccountStatus::rejected, userId);
}

QCoro::Task<> UserManagementService::assignRole(AppUser actor, UserRole role, QString userId) {
  const std::optional<ManagedUser> target = co_await _managed(actor, userId, true);
  // The dereference holds because _managed throws instead of returning empty when mustExist is
  // true.
  ManagedUser after = *target;
  after.role = role;
  // _managed tested the account as it stands; this tests it with the new role. Without the second
  // test an actor could move someone into a role they may not manage.
  if ((target->role != role && !RoleHierarchy::canCreateRole(actor.role, role)) ||
      !AdminAccess::mayManage(actor, after)) {
    throw StateError(QStringLiteral("Cannot assign ") + UserRoleX::label(role));
  }
  co_await userDoc(m_db, userId).update(plainUpdate("role", UserRoleX::name(role), actor.uid));
}

QCoro::Task<> UserManagementService::updateStatus(AppUser actor, UserAccountStatus status, QString userId) {
  // Called only for its exception, so the returned account is ignored. rejectUser and
  // deactivateUser come through here and share the check.
  co_await _managed(actor, userId, true);
  co_await userDoc(m_db, userId).update(plainUpdate("status", UserAccountStatusX::name(status), actor.uid));
}

QCoro::Task<> UserManagementService::deactivateUser(AppUser actor, QString userId) {
  // Only the status changes; role, school and classes stay on the document.
  co_await updateStatus(actor, UserAccountStatus::disabled, userId);
}

QCoro::Task<std::optional<QString>> UserManagementService::resetPassword(QString email) {
  co_return co_await m_auth.sendPasswordReset(email);
}
