#pragma once

#include "cloud/cloud_app.h"
#include "kit/provider.h"

struct DeploymentSettings;

// The application's cloud client, configured from the deployment settings. Tests override
// it with a CloudApp over a temporary folder.
extern const kit::Provider<cloud::CloudApp> cloudAppProvider;

cloud::CloudOptions cloudOptionsFor(const DeploymentSettings& settings);
