#pragma once

// One device for the tests of the first screens: the start-up boxes, an embedded cloud with its
// first-start administrator, a memory secure store, the light theme, and a provider container
// that is also the application's current one.
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/config/deployment_settings.h"
#include "core/functions/embedded_callables.h"
#include "core/l10n/app_locale.h"
#include "core/security/secure_store_provider.h"
#include "core/theme/app_theme.h"

#include "support/app_fixture.h"
#include "support/cloud_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace lumora::test {

class PageTestDevice : public BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    AppTheme::light().apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    AppLocale::setHindi(true);
    registerEmbeddedCallables(*cloudApp);
    std::vector<kit::Override> overrides{
        cloudAppProvider.overrideWithValue(cloudApp), secureStoreProvider.overrideWithValue(store),
        deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>(deployment))};
    for (kit::Override& o : extraOverrides()) overrides.push_back(std::move(o));
    container = std::make_unique<kit::ProviderContainer>(std::move(overrides));
    kit::ProviderContainer::setCurrent(container.get());
  }
  void TearDown() override {
    // Background retries of the session may still have work on a worker: let it land first.
    spinUntil([] { return false; }, 200);
    kit::ProviderContainer::setCurrent(nullptr);
    container.reset();
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }

  // Fakes a test adds to the device (plugins, for instance).
  virtual std::vector<kit::Override> extraOverrides() { return {}; }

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
    await(cloudApp->firestore().doc("users/" + uid).set(doc));
    return uid;
  }

  // Signs a new account of `role` in through the session; returns its uid.
  QString signInAs(const QString& role, const QString& email = "ravi@school.in") {
    const QString uid = addAccount(email, "secret1", role);
    const auto message = await(container->read(authSessionProvider).signIn(email, "secret1"));
    EXPECT_EQ(message, std::nullopt);
    return uid;
  }

  static QString screenshotDir() {
    const QString dir = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR", QDir::tempPath()))
                            .filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
  }

  std::shared_ptr<cloud::CloudApp> cloudApp = makeEmbeddedCloud();
  std::shared_ptr<kit::MemorySecureStore> store = std::make_shared<kit::MemorySecureStore>();
  DeploymentSettings deployment;
  std::unique_ptr<kit::ProviderContainer> container;
};

}  // namespace lumora::test
