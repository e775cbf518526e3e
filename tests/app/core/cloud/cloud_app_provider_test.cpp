/*
 * Checks how the app gets its cloud client and how the protected demo account setting behaves. The
 * first test registers a recording cloud core as a plugin, overrides the plugin and settings
 * providers in a container, and reads cloudAppProvider. That read should reach the core's
 * initializeApp once, carrying the settings over as cloud options, and return the very client the
 * core made. The second test works on DeploymentSettings alone, without a container.
 */
#include "core/cloud/cloud_app_provider.h"
#include "core/config/deployment_settings.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/cloud_services.h"

#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

namespace {

// A cloud core that hands out a client over a temporary folder and keeps the options it got.
class RecordingCloudCore final : public engine::CloudAppCore {
 public:
  std::shared_ptr<cloud::CloudApp> initializeApp(const cloud::CloudOptions& options) override {
    received.push_back(options);
    // The client is made on the first call and kept, so defaultApp() gives null until then and the
    // same client afterwards.
    if (!app) app = lumora::test::makeEmbeddedCloud();
    return app;
  }
  std::shared_ptr<cloud::CloudApp> defaultApp() const override { return app; }

  std::vector<cloud::CloudOptions> received;
  std::shared_ptr<cloud::CloudApp> app;
};

TEST(CloudAppProvider, TakesTheClientOfTheHostsCloudCoreMadeFromTheDeploymentSettings) {
  engine::PluginRegistry registry;
  auto core = std::make_unique<RecordingCloudCore>();
  // The registry takes ownership on the next line and leaves core empty, so the raw pointer must
  // be taken first.
  RecordingCloudCore* recorder = core.get();
  registry.registrarForPlugin("fire_core").addPlugin(std::move(core));

  DeploymentSettings settings;
  settings.masterSuperAdminEmails = {QStringLiteral("head@school.in")};
  settings.protectedDemoAccountEmail = QStringLiteral("demo@school.in");
  kit::ProviderContainer container(std::vector<kit::Override>{
      appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry)),
      deploymentSettingsProvider.overrideWithValue(std::make_shared<DeploymentSettings>(settings))});

  cloud::CloudApp& app = container.read(cloudAppProvider);
  EXPECT_EQ(&app, recorder->app.get());
  ASSERT_EQ(recorder->received.size(), 1U);
  EXPECT_EQ(recorder->received[0].masterSuperAdminEmails, QStringList{QStringLiteral("head@school.in")});
  EXPECT_EQ(recorder->received[0].protectedDemoAccountEmail, QStringLiteral("demo@school.in"));
  EXPECT_EQ(recorder->received[0].backend, cloud::CloudOptions::Backend::Embedded);
  // The embedded backend answers the app's own callables.
  const cloud::Map answer = lumora::test::await(
      app.functions().call(QStringLiteral("resolveLoginEmail"), cloud::Map{{"mobile", "9999999999"}}));
  EXPECT_TRUE(answer.isEmpty());
  lumora::test::drainEvents();
}

}  // namespace

TEST(DeploymentSettings, TheProtectedDemoAccountIsASettingWithoutDefault) {
  EXPECT_EQ(DeploymentSettings{}.protectedDemoAccountEmail, QString());
  // An empty setting must not match an empty address, or a user without an email would count as
  // the protected account.
  EXPECT_FALSE(DeploymentSettings{}.isProtectedDemoAccount(QString()));
  const DeploymentSettings s =
      DeploymentSettings::fromJson(R"({"protectedDemoAccountEmail": " Demo@School.in "})");
  EXPECT_EQ(s.protectedDemoAccountEmail, QStringLiteral("demo@school.in"));
  EXPECT_TRUE(s.isProtectedDemoAccount(QStringLiteral("DEMO@school.in ")));
  EXPECT_FALSE(s.isProtectedDemoAccount(QStringLiteral("other@school.in")));
  // A value of the wrong type reads as unset instead of throwing.
  EXPECT_EQ(DeploymentSettings::fromJson(R"({"protectedDemoAccountEmail": 5})").protectedDemoAccountEmail,
            QString());
}
