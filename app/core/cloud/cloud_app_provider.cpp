/*
 * Turns the deployment settings into client options and makes the application's cloud client from
 * them, through the host's cloud core when one is registered. The embedded callables are
 * registered on the client before the provider hands it out, so its readers never get one without
 * them.
 */
#include "core/cloud/cloud_app_provider.h"

#include "core/config/deployment_settings.h"
#include "core/functions/embedded_callables.h"
#include "core/platform/app_plugins.h"
#include "engine/plugins/cloud_services.h"

const kit::Provider<cloud::CloudApp> cloudAppProvider{
    "cloudAppProvider", [](kit::Ref& ref) {
      const auto& settings = ref.read(deploymentSettingsProvider);
      const cloud::CloudOptions options = cloudOptionsFor(settings);
      // The host's cloud core keeps the run's one client; without it (tests, tools) the app
      // makes its own.
      auto* core = ref.read(appPluginsProvider).find<engine::CloudAppCore>();
      std::shared_ptr<cloud::CloudApp> app =
          core ? core->initializeApp(options) : std::make_shared<cloud::CloudApp>(options);
      registerEmbeddedCallables(*app);
      return app;
    }};

cloud::CloudOptions cloudOptionsFor(const DeploymentSettings& s) {
  cloud::CloudOptions o;
  // Every backend value other than Rest selects the embedded one.
  o.backend = s.backend == DeploymentSettings::Backend::Rest ? cloud::CloudOptions::Backend::Rest
                                                             : cloud::CloudOptions::Backend::Embedded;
  o.masterSuperAdminEmails = s.masterSuperAdminEmails;
  o.protectedDemoAccountEmail = s.protectedDemoAccountEmail;
  o.apiKey = s.apiKey;
  o.appId = s.appId;
  o.projectId = s.projectId;
  o.storageBucket = s.storageBucket;
  o.authDomain = s.authDomain;
  o.region = s.region;
  // An empty endpoint setting leaves the value CloudOptions starts with; the functions host below
  // is copied even when empty.
  if (!s.identityRestEndpoint.isEmpty()) o.identityEndpoint = s.identityRestEndpoint;
  if (!s.documentRestEndpoint.isEmpty()) o.firestoreEndpoint = s.documentRestEndpoint;
  o.functionsEndpoint = s.functionsHost;
  return o;
}
