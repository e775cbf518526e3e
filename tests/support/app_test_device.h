#pragma once

// The one device for tests of app services and screens (app tests only: it needs the app library).
#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/config/deployment_settings.h"
#include "core/functions/embedded_callables.h"
#include "core/l10n/app_locale.h"
#include "core/security/secure_store_provider.h"
#include "core/theme/app_theme.h"
#include "kit/provider.h"

#include "cloud/embedded/embedded_identity.h"
#include "kit/secure_store.h"
#include "kit/task_scope.h"

#include "support/app_fixture.h"
#include "support/cloud_fixture.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <memory>
#include <vector>

namespace lumora::test {

// Runs the event loop until every task started through a task scope has ended, live or orphaned,
// save the `baseline` already running before; false when some still run after `timeoutMs`.
inline bool settleBackgroundWork(int baseline = 0, int timeoutMs = 10000) {
  return spinUntil([baseline] { return kit::TaskScope::runningInAnyScope() <= baseline; }, timeoutMs);
}

// What one installation keeps from one start to the next: the start-up boxes, an embedded cloud
// with the server's handlers and its first-start administrator, a memory secure store and the
// deployment settings. `container` is the running program over them (also the current one), in
// the light theme and in Hindi as the program starts; `start()` makes another, for a test of what
// a restart finds.
//
// Tear-down disposes the container, which orphans the background work of its services, then waits
// for that work to end while the cloud it may still be waiting on lives.
class AppTestDevice : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_backgroundBaseline = kit::TaskScope::runningInAnyScope();
    AppTheme::light().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    AppLocale::setHindi(true);
    registerEmbeddedCallables(*cloudApp);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
  }

  void TearDown() override {
    kit::ProviderContainer::setCurrent(nullptr);
    container.reset();
    EXPECT_TRUE(settleBackgroundWork(m_backgroundBaseline))
        << kit::TaskScope::runningInAnyScope() - m_backgroundBaseline
        << " background task(s) still running after their services ended";
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }

  // Fakes this test adds to every container of the device (plugins, for instance).
  virtual std::vector<kit::Override> extraOverrides() { return {}; }

  // A new run of the program over the same cloud, store and settings.
  std::unique_ptr<kit::ProviderContainer> start(std::vector<kit::Override> extra = {}) const {
    std::vector<kit::Override> overrides{
        cloudAppProvider.overrideWithValue(cloudApp), secureStoreProvider.overrideWithValue(store),
        deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>(deployment))};
    for (kit::Override& o : extra) overrides.push_back(std::move(o));
    return std::make_unique<kit::ProviderContainer>(std::move(overrides));
  }

  template <class T>
  T& read(const kit::Provider<T>& p) {
    return container->read(p);
  }

  static QString screenshotDir() { return lumora::test::screenshotDir(); }

  QString firstAdminPassword() const {
    QFile f(cloudApp->firstAdminPasswordFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
      if (line.startsWith("password:")) return line.section(':', 1).trimmed();
    }
    return {};
  }

  // An approved account with its profile document, as the school registry would make one.
  QString addAccount(const QString& email, const QString& password, const QString& role,
                     const QString& schoolId = "school_001") {
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, password));
    const cloud::Map doc{{"name", "Ravi Kumar"},
                         {"email", email},
                         {"role", role},
                         {"status", "approved"},
                         {"schoolId", schoolId}};
    // Made as the server's handlers make accounts: the profile and the claims it stands for.
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    return uid;
  }

  // Signs a new account of `role` in `schoolId` into the cloud identity (not the session): the caller
  // the rules see in the calls of the services a test drives. Returns its uid.
  QString actAs(const QString& role, const QString& schoolId = "s1", const QString& email = "office@school.in") {
    const QString uid = addAccount(email, "secret1", role, schoolId);
    await(cloudApp->auth().signInWithEmailAndPassword(email, "secret1"));
    return uid;
  }

  // Adds an approved account of `role` in `schoolId` and signs it in through the session; a failed
  // sign-in fails the test.
  void signInAccount(const QString& email, const QString& role, const QString& schoolId) {
    addAccount(email, "secret1", role, schoolId);
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }

  // Signs a new account of `role` in through the session; returns its uid.
  QString signInAs(const QString& role, const QString& email = "ravi@school.in") {
    const QString uid = addAccount(email, "secret1", role);
    const auto message = await(container->read(authSessionProvider).signIn(email, "secret1"));
    EXPECT_EQ(message, std::nullopt);
    return uid;
  }

  std::shared_ptr<cloud::CloudApp> cloudApp = makeEmbeddedCloud();
  std::shared_ptr<kit::MemorySecureStore> store = std::make_shared<kit::MemorySecureStore>();
  DeploymentSettings deployment;
  std::unique_ptr<kit::ProviderContainer> container;

 private:
  int m_backgroundBaseline = 0;
};

}  // namespace lumora::test
