#pragma once

#include "cloud/cloud_app.h"
#include "kit/provider.h"

struct DeploymentSettings;

// The application's cloud client, configured from the deployment settings and made by the
// host's cloud core when it registered one. Tests override it with a CloudApp over a
// temporary folder.
extern const kit::Provider<cloud::CloudApp> cloudAppProvider;

cloud::CloudOptions cloudOptionsFor(const DeploymentSettings& settings);
