/*
 * Drives the session notifier through sign-in, restore, sign-out, sign-up and password changes on
 * a simulated device. A first run signs in online and so fills the login vault and the profile
 * cache; a later start() over the same store shows what those allow. The offline tests depend on
 * an order: drain the events so that pending writes land, sign the cloud client out, cut the
 * network, then start again. Results are read from the awaited message, where nullopt means
 * success, and from the phase, the offline flag and the stored values.
 */
#include "core/auth/session/auth_session_notifier.h"
#include "core/auth/services/user_profile_service.h"
#include "core/l10n/app_locale.h"

#include "core/logging/app_logger.h"
#include "support/app_test_device.h"
#include "support/log_capture.h"
#include "support/http_test_server.h"

#include <QFile>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::HttpReply;
using lumora::test::HttpTestServer;
using namespace std::chrono_literals;

namespace {

// The device, restarted by each `start()` over the same cloud, store and deployment settings.
class SessionTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    // Set before the base set-up runs, so that set-up already sees the master address. The locale
    // comes after it, so nothing done there can override English.
    deployment.masterSuperAdminEmails = {"admin@lumora.local"};
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
  }

  // A teacher with a profile document, as the school registry would create one.
  QString addTeacher(const QString& email, const QString& password, const QString& status = "approved",
                     const QString& mobile = {}) {
    // The profile document is stored under the uid of the identity account, which is what ties the
    // login to its profile.
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, password));
    cloud::Map doc{
        {"name", "Ravi"}, {"email", email}, {"role", "teacher"}, {"status", status}, {"schoolId", "s1"}};
    // Without a number the field is left out of the document, not stored blank.
    if (!mobile.isEmpty()) doc.insert("mobile", mobile);
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    return uid;
  }
};

}  // namespace

TEST_F(SessionTest, OnlineSignInEntersAndAWrongPasswordStopsWithoutRest) {
  // This server would accept any credentials. If a password refused by the identity client were
  // passed on to REST, the wrong one would be let in, so the request list must stay empty.
  HttpTestServer rest([](const auto&) { return HttpReply{200, "application/json", R"({"localId":"x"})"}; });
  deployment.identityRestEndpoint = rest.baseUrl();
  addTeacher("ravi@school.in", "secret1");
  auto c = start();
  auto& session = c->read(authSessionProvider);

  EXPECT_EQ(await(session.signIn("  ", "x")), QString("Fill both boxes."));
  EXPECT_EQ(session.state().phase, AuthPhase::loading);  // untouched by the box check

  EXPECT_EQ(await(session.signIn("ravi@school.in", "wrong!")), QString("Wrong password."));
  EXPECT_EQ(session.state().phase, AuthPhase::unauthenticated);
  EXPECT_TRUE(rest.requests().isEmpty());

  EXPECT_EQ(await(session.signIn("RAVI@School.in", "secret1")), std::nullopt);
  EXPECT_EQ(session.state().phase, AuthPhase::authenticated);
  EXPECT_FALSE(session.state().isOfflineSession);
  EXPECT_EQ(c->read(currentUserProvider).role, UserRole::teacher);
  // Saving the login may still be pending when signIn returns, so the events are drained before
  // the store is read. The address is stored in lower case although it was typed in mixed case.
  lumora::test::drainEvents();
  EXPECT_EQ(store->values().at("saved_login_email"), "ravi@school.in");
}

TEST_F(SessionTest, NetworkDownGivesAnOfflineSessionOnlyForTheVaultPair) {
  addTeacher("ravi@school.in", "secret1");
  {
    // This online sign-in puts the pair into the vault. The scope ends the first run before the
    // device starts again.
    auto c = start();
    ASSERT_EQ(await(c->read(authSessionProvider).signIn("ravi@school.in", "secret1")), std::nullopt);
    lumora::test::drainEvents();
  }
  // Signs out the cloud client directly, not through the session, whose own signOut would also
  // drop the cached profile that an offline session needs.
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  auto c = start();
  auto& session = c->read(authSessionProvider);
  // Offline, nobody can judge a password that differs from the vault's, so the answer is the
  // network message and not "Wrong password."
  EXPECT_EQ(await(session.signIn("ravi@school.in", "other-pw")),
            QString("Could not reach the server. Check your internet connection."));
  EXPECT_EQ(session.state().phase, AuthPhase::unauthenticated);
  EXPECT_EQ(await(session.signIn("9876543210", "secret1")),
            QString("No account for this mobile number — create a new one."));
  EXPECT_EQ(await(session.signIn("ravi@school.in", "secret1")), std::nullopt);
  EXPECT_EQ(session.state().phase, AuthPhase::authenticated);
  EXPECT_TRUE(session.state().isOfflineSession);
  // Ends the background retry that an offline session starts.
  await(session.signOut());
}

TEST_F(SessionTest, ARestRejectionNeverGivesAnOfflineSession) {
  HttpTestServer rest([](const auto&) {
    return HttpReply{400, "application/json", R"({"error":{"message":"INVALID_LOGIN_CREDENTIALS"}})"};
  });
  deployment.identityRestEndpoint = rest.baseUrl();
  addTeacher("ravi@school.in", "secret1");
  {
    auto c = start();
    ASSERT_EQ(await(c->read(authSessionProvider).signIn("ravi@school.in", "secret1")), std::nullopt);
    lumora::test::drainEvents();
  }
  cloudApp->auth().signOut();
  // This cuts off only the embedded cloud. The REST server is separate and still answers, so the
  // sign-in below gets a real rejection.
  cloudApp->faults().setOffline(true);
  auto c = start();
  auto& session = c->read(authSessionProvider);
  // The pair matches the vault and would open an offline session if nothing had answered. An
  // explicit refusal takes precedence over the vault.
  EXPECT_EQ(await(session.signIn("ravi@school.in", "secret1")), QString("Wrong email or password."));
  EXPECT_EQ(session.state().phase, AuthPhase::unauthenticated);
  // Exactly one request: the first, online sign-in never needed REST, and the second asked it
  // once.
  EXPECT_EQ(rest.requests().size(), 1);
}

TEST_F(SessionTest, MobileNumbersResolveThroughTheServer) {
  addTeacher("asha@school.in", "secret1", "approved", "9876543210");
  auto c = start();
  auto& session = c->read(authSessionProvider);
  // No country prefix is stripped, so twelve digits are neither a mobile number nor an email.
  // "98765-43210" loses its hyphen and matches the stored 9876543210.
  EXPECT_EQ(await(session.signIn("919876543210", "secret1")), QString("Enter your mobile number or email."));
  EXPECT_EQ(await(session.signIn("98765-43210", "secret1")), std::nullopt);
  EXPECT_EQ(session.state().user->email, "asha@school.in");
}

TEST_F(SessionTest, BlockedAccountsAreNotAdmitted) {
  addTeacher("gone@school.in", "secret1", "suspended");
  auto c = start();
  auto& session = c->read(authSessionProvider);
  // The password is right, so the refusal comes from the profile's status, and no user may remain
  // in the state.
  const auto message = await(session.signIn("gone@school.in", "secret1"));
  EXPECT_EQ(message, QString("This account is suspended. Contact your school administrator."));
  EXPECT_EQ(session.state().phase, AuthPhase::unauthenticated);
  EXPECT_FALSE(session.state().user.has_value());

  // A cached copy of a blocked profile is not restored either.
  AppUser blocked = demoTeacherProfile();
  blocked.status = UserAccountStatus::disabled;
  // Written straight to the store, so the blocked status is met when the cache is read. The client
  // is then signed out to leave the cache as the only source.
  await(store->write("cached_app_user", blocked.toJsonText()));
  cloudApp->auth().signOut();
  auto restarted = start();
  await(restarted->read(authSessionProvider).initialize());
  EXPECT_EQ(restarted->read(authSessionProvider).state().phase, AuthPhase::unauthenticated);
}

TEST_F(SessionTest, FirstStartSuperAdministratorSignsIn) {
  QFile f(cloudApp->firstAdminPasswordFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
  QString password;
  for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
    // Takes everything after the first colon, so a password that contains one stays whole:
    // "password: a:b" gives "a:b".
    if (line.startsWith("password:")) password = line.section(':', 1).trimmed();
  }
  lumora::test::LogCapture console(AppLogger::instance());
  auto c = start();
  auto& session = c->read(authSessionProvider);
  ASSERT_EQ(await(session.signIn("admin@lumora.local", password)), std::nullopt);
  EXPECT_EQ(session.state().user->role, UserRole::superAdmin);
  // Its profile names no school: writing the shown default as one was refused at every sign-in.
  EXPECT_FALSE(console.contains("saveProfile refused"));
}

TEST_F(SessionTest, RestoreUsesTheIdentityClientThenTheCacheThenNothing) {
  addTeacher("ravi@school.in", "secret1");
  {
    auto c = start();
    await(c->read(authSessionProvider).signIn("ravi@school.in", "secret1"));
    lumora::test::drainEvents();
  }
  {
    // The identity client still holds its user from the first run, so the restore is an online
    // session.
    auto c = start();
    auto& s = c->read(authSessionProvider);
    await(s.initialize());
    EXPECT_EQ(s.state().phase, AuthPhase::authenticated);
    EXPECT_FALSE(s.state().isOfflineSession);
  }
  cloudApp->auth().signOut();
  // Offline, so the background retry the cached session starts cannot turn it online before the check.
  cloudApp->faults().setOffline(true);
  {
    auto c = start();
    auto& s = c->read(authSessionProvider);
    await(s.initialize());
    EXPECT_EQ(s.state().phase, AuthPhase::authenticated);
    EXPECT_TRUE(s.state().isOfflineSession);
    // Sign-out also drops the cached profile. That is why the last start finds nothing to restore
    // even with the network back.
    await(s.signOut());
    EXPECT_EQ(s.state(), AuthSessionState::signedOut());
    // With nobody signed in, the current user falls back to the demo teacher profile and is not
    // empty.
    EXPECT_EQ(c->read(currentUserProvider).uid, "demo_teacher");
    EXPECT_EQ(c->read(currentUserProvider).className, QString("Class_8"));
  }
  cloudApp->faults().setOffline(false);
  auto c = start();
  await(c->read(authSessionProvider).initialize());
  EXPECT_EQ(c->read(authSessionProvider).state().phase, AuthPhase::unauthenticated);
}

TEST_F(SessionTest, ASignOutDuringTheBackgroundRetryStaysSignedOutWithNoLateCacheWrite) {
  addTeacher("ravi@school.in", "secret1");
  {
    auto c = start();
    await(c->read(authSessionProvider).signIn("ravi@school.in", "secret1"));
    lumora::test::drainEvents();
  }
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  // Installed before start(), so the waits between retries run on the fake clock and pass only
  // when the test advances it.
  kit::ScopedFakeClock fake;
  auto c = start();
  auto& s = c->read(authSessionProvider);
  await(s.signIn("ravi@school.in", "secret1"));
  ASSERT_TRUE(s.state().isOfflineSession);
  lumora::test::drainEvents();  // first retry fails at once (offline), then waits 2 s
  await(s.signOut());
  cloudApp->faults().setOffline(false);
  // Ten steps of 3 s make 30 s, far beyond the 2 s wait. With the network back, a retry that
  // survived the sign-out would fire here and succeed.
  for (int i = 0; i < 10; ++i) {
    fake.clock.advance(3s);
    lumora::test::drainEvents();
  }
  EXPECT_EQ(s.state(), AuthSessionState::signedOut());
  // A late retry could leave traces in three places: the session state, the cached profile and the
  // client's current user. All three are checked.
  EXPECT_FALSE(store->values().count("cached_app_user"));
  EXPECT_FALSE(cloudApp->auth().currentUser().has_value());
}

TEST_F(SessionTest, BackgroundRetryTurnsAnOfflineSessionOnline) {
  addTeacher("ravi@school.in", "secret1");
  {
    auto c = start();
    await(c->read(authSessionProvider).signIn("ravi@school.in", "secret1"));
    lumora::test::drainEvents();
  }
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  kit::ScopedFakeClock fake;
  auto c = start();
  auto& s = c->read(authSessionProvider);
  await(s.signIn("ravi@school.in", "secret1"));
  lumora::test::drainEvents();
  cloudApp->faults().setOffline(false);
  // Moves at most 18 s of fake time in 3 s steps. After each step the loop spins for a while so
  // that a retry in flight can finish, and it stops once the session is online.
  for (int i = 0; i < 6 && s.state().isOfflineSession; ++i) {
    fake.clock.advance(3s);
    lumora::test::spinUntil([&] { return !s.state().isOfflineSession; }, 200);
  }
  EXPECT_FALSE(s.state().isOfflineSession);
  EXPECT_EQ(s.state().phase, AuthPhase::authenticated);
}

TEST_F(SessionTest, SignUpMakesAPublicAccountAndRefusesTheMasterList) {
  auto c = start();
  auto& s = c->read(authSessionProvider);
  EXPECT_EQ(await(s.signUp("Class_9", "new@x.in", "12345", "Meena", "secret1")),
            QString("Enter a 10-digit mobile number."));
  // The address is refused because it is on the master list set in SetUp; the other fields are
  // acceptable.
  EXPECT_EQ(await(s.signUp("Class_9", "admin@lumora.local", "9876543210", "Meena", "secret1")),
            QString("This email cannot be used for a new account."));
  // Spaces and capitals are accepted on input. The document, read through the server handle, holds
  // the number as 9876543210.
  EXPECT_EQ(await(s.signUp("Class_9", " New@X.in ", "98765 43210", " Meena ", "secret1")), std::nullopt);
  EXPECT_EQ(s.state().user->role, UserRole::publicUser);
  EXPECT_EQ(s.state().user->schoolId, "lumora_open");
  const auto doc = await(cloudApp->serverFirestore().doc("users/" + s.state().user->uid).get());
  EXPECT_EQ(doc.data().value("mobile").toString(), "9876543210");
  EXPECT_TRUE(doc.data().contains("createdAt"));
}

TEST(AppUser, CachedRolePositionsAndNames) {
  // A numeric role is a position in the enum: 3 is teacherAdmin, while 9 is out of range and
  // rejects the whole profile. An unknown or absent name falls back to student, the role with the
  // fewest assumptions attached. A profile without a uid is rejected even when its role is valid.
  const std::vector<std::pair<QString, std::optional<UserRole>>> cases = {
      {R"({"uid":"u","name":"n","role":3})", UserRole::teacherAdmin},
      {R"({"uid":"u","name":"n","role":9})", std::nullopt},
      {R"({"uid":"u","name":"n","role":"principal"})", UserRole::principal},
      {R"({"uid":"u","name":"n","role":"nobody"})", UserRole::student},
      {R"({"uid":"u","name":"n"})", UserRole::student},
      {R"({"name":"n","role":1})", std::nullopt},
  };
  for (const auto& [json, role] : cases) {
    const auto user = AppUser::fromJsonText(json);
    EXPECT_EQ(user.has_value(), role.has_value()) << json.toStdString();
    if (user && role) EXPECT_EQ(user->role, *role) << json.toStdString();
  }
  EXPECT_EQ(roleFromDocument(QString("TEACHERADMIN")), UserRole::teacherAdmin);
  EXPECT_EQ(roleFromDocument(std::nullopt), UserRole::student);
  AppUser u = demoTeacherProfile();
  // Writing and reading back must lose no field, because an offline start has only this text to
  // rebuild the user from.
  EXPECT_EQ(AppUser::fromJsonText(u.toJsonText()), u);
}

// The settings console changes the password of the signed-in account: afterwards only the new password
// opens an offline session.
TEST_F(SessionTest, AChangedPasswordIsTheOnlyOneTheOfflineVaultAdmits) {
  addTeacher("ravi@school.in", "secret1");
  {
    auto c = start();
    auto& session = c->read(authSessionProvider);
    ASSERT_EQ(await(session.signIn("ravi@school.in", "secret1")), std::nullopt);
    // The change has to replace the pair in the vault as well as the password in the cloud, or the
    // old one would still open an offline session.
    ASSERT_EQ(await(session.changePassword("fresh-789")), std::nullopt);
    lumora::test::drainEvents();
  }
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  auto c = start();
  auto& session = c->read(authSessionProvider);
  EXPECT_TRUE(await(session.signIn("ravi@school.in", "secret1")).has_value());
  EXPECT_EQ(session.state().phase, AuthPhase::unauthenticated);
  EXPECT_EQ(await(session.signIn("ravi@school.in", "fresh-789")), std::nullopt);
  EXPECT_TRUE(session.state().isOfflineSession);
  cloudApp->faults().setOffline(false);
}

// A login made with a temporary password: the change, the flag in the document and in the local copy,
// and only then the session; any failure on the way clears nothing.
TEST_F(SessionTest, ReplacingATemporaryPasswordClearsTheFlagOnlyAfterTheChange) {
  const QString uid = addTeacher("ravi@school.in", "temp-123");
  // Set before the sign-in, so the profile loaded with the session already carries the flag.
  await(cloudApp->serverFirestore().doc("users/" + uid).update(cloud::Map{{"mustChangePassword", true}}));
  auto c = start();
  auto& session = c->read(authSessionProvider);
  ASSERT_EQ(await(session.signIn("ravi@school.in", "temp-123")), std::nullopt);
  ASSERT_TRUE(session.state().user->mustChangePassword);
  // These two helpers look past the session state, at the cloud document and at the local copy,
  // since the flag must change in all three together.
  auto flagInCloud = [&] {
    return await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().value("mustChangePassword").toBool();
  };
  auto cachedFlag = [&] {
    const auto cached = await(c->read(userProfileServiceProvider)._readCache());
    return cached && cached->mustChangePassword;
  };

  // Refused by the identity service: nothing is cleared and the vault keeps the accepted pair.
  cloudApp->faults().failNext("internal", 3, "identity service down");
  EXPECT_TRUE(await(session.replaceTemporaryPassword("mine-456")).has_value());
  cloudApp->faults().failNext("internal", 0);
  EXPECT_TRUE(flagInCloud());
  EXPECT_TRUE(cachedFlag());
  EXPECT_TRUE(session.state().user->mustChangePassword);
  EXPECT_EQ(store->values().at("saved_login_password"), "temp-123");

  const cloud::Map before = await(cloudApp->serverFirestore().doc("users/" + uid).get()).data();
  EXPECT_EQ(await(session.replaceTemporaryPassword("mine-456")), std::nullopt);
  EXPECT_FALSE(session.state().user->mustChangePassword);
  EXPECT_FALSE(flagInCloud());
  EXPECT_FALSE(cachedFlag());
  // Only the flag changed in the document, and the vault no longer admits the temporary password.
  cloud::Map after = await(cloudApp->serverFirestore().doc("users/" + uid).get()).data();
  // Puts the flag back in the copy only. The two maps are then equal only if no other field of the
  // document changed.
  after.insert("mustChangePassword", true);
  EXPECT_EQ(after, before);
  EXPECT_EQ(store->values().at("saved_login_password"), "mine-456");
  EXPECT_THROW(await(cloudApp->auth().signInWithEmailAndPassword("ravi@school.in", "temp-123")),
               std::exception);
}

TEST_F(SessionTest, AnOfflineSessionCannotReplaceItsTemporaryPassword) {
  const QString uid = addTeacher("ravi@school.in", "temp-123");
  await(cloudApp->serverFirestore().doc("users/" + uid).update(cloud::Map{{"mustChangePassword", true}}));
  {
    auto c = start();
    ASSERT_EQ(await(c->read(authSessionProvider).signIn("ravi@school.in", "temp-123")), std::nullopt);
    lumora::test::drainEvents();
  }
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  auto c = start();
  auto& session = c->read(authSessionProvider);
  await(session.initialize());
  ASSERT_TRUE(session.state().isOfflineSession);
  ASSERT_TRUE(session.state().user->mustChangePassword);
  // The refusal must come before anything is altered, so the flag in the session, the cached copy
  // and the vault pair are all checked afterwards.
  EXPECT_EQ(await(session.replaceTemporaryPassword("mine-456")),
            AuthSessionNotifier::offlinePasswordChangeMessage());
  EXPECT_TRUE(session.state().user->mustChangePassword);
  EXPECT_TRUE(await(c->read(userProfileServiceProvider)._readCache())->mustChangePassword);
  EXPECT_EQ(store->values().at("saved_login_password"), "temp-123");
  cloudApp->faults().setOffline(false);
}
