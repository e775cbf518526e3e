#pragma once

#include "core/admin/domain/state_error.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"

#include "support/app_test_device.h"

#include "cloud/embedded/embedded_identity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace admin_test {

using lumora::test::await;

// One school office on the app test device.
class AdminFixture : public lumora::test::AppTestDevice {
 protected:
  // The services act for the actor each call names; the cloud sees the office that runs them, which a
  // test replaces by signing in the caller whose rights it tests.
  void SetUp() override {
    AppTestDevice::SetUp();
    actAs("superAdmin", "hq", "office@hq.in");
  }
  // A user with a login and a profile document.
  AppUser addUser(const QString& name, UserRole role, const QString& school = "s1",
                  std::optional<QString> ngo = std::nullopt, cloud::Map extra = {}) {
    const QString email = name.toLower() + "@school.in";
    AppUser u;
    u.uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    u.name = name;
    u.email = email;
    u.role = role;
    u.schoolId = school;
    u.ngoId = ngo;
    u.status = UserAccountStatus::approved;
    cloud::Map doc{{"name", name},
                   {"email", email},
                   {"role", UserRoleX::name(role)},
                   {"status", "approved"},
                   {"schoolId", school}};
    if (ngo) doc.insert("ngoId", *ngo);
    for (const auto& [k, v] : extra) doc.insert(k, v);
    // Made as the server's handlers make accounts: the profile and the claims it stands for.
    await(cloudApp->serverFirestore().doc("users/" + u.uid).set(doc));
    cloudApp->identityAdmin()->setCustomClaims(u.uid, claimsForProfile(doc));
    return u;
  }

  // The cloud identity the callables see, as the session would have signed it in.
  void signInAs(const AppUser& u) { await(cloudApp->auth().signInWithEmailAndPassword(u.email, "secret1")); }

  // What is stored, read past the rules: the checks of a test are not the caller it tests.
  cloud::Map doc(const QString& path) { return await(cloudApp->serverFirestore().doc(path).get()).data(); }
  bool exists(const QString& path) { return await(cloudApp->serverFirestore().doc(path).get()).exists(); }
  int count(const QString& collection) {
    return await(cloudApp->serverFirestore().collection(collection).get()).size();
  }
  int auditCount(const QString& action) {
    return await(cloudApp->serverFirestore().collection("audit_logs").whereEqualTo("action", action).get()).size();
  }

  // The refusal text of a change that must be refused.
  template <class Task>
  QString refusal(Task&& task) {
    try {
      await(std::forward<Task>(task));
    } catch (const StateError& e) {
      return e.message();
    } catch (const ArgumentError& e) {
      return "argument: " + e.message();
    }
    return "(not refused)";
  }

};

}  // namespace admin_test
