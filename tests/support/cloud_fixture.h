#pragma once

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"

#include "support/test_util.h"

#include <QUuid>

#include <memory>

namespace lumora::test {

// An embedded cloud over a fresh folder: fast password hashing, no console password, a free port.
inline std::shared_ptr<cloud::CloudApp> makeEmbeddedCloud(cloud::CloudOptions options = {}) {
  options.backend = cloud::CloudOptions::Backend::Embedded;
  if (options.dataFolder.isEmpty()) {
    options.dataFolder = freshDir(QStringLiteral("cloud-") + QUuid::createUuid().toString(QUuid::Id128));
  }
  options.passwordHashIterations = 1000;
  options.printFirstAdminPassword = false;
  options.storagePort = 0;
  return std::make_shared<cloud::CloudApp>(options);
}

// A REST cloud whose every endpoint is `baseUrl` (a loopback test server).
inline std::shared_ptr<cloud::CloudApp> makeRestCloud(const QString& baseUrl) {
  cloud::CloudOptions o;
  o.backend = cloud::CloudOptions::Backend::Rest;
  o.dataFolder = freshDir(QStringLiteral("rest-") + QUuid::createUuid().toString(QUuid::Id128));
  o.apiKey = QStringLiteral("test-key");
  o.projectId = QStringLiteral("demo-project");
  o.identityEndpoint = baseUrl;
  o.tokenEndpoint = baseUrl;
  o.firestoreEndpoint = baseUrl;
  o.storageEndpoint = baseUrl;
  o.functionsEndpoint = baseUrl + QStringLiteral("/fn");
  o.connectTimeoutMs = 3000;
  o.receiveTimeoutMs = 3000;
  return std::make_shared<cloud::CloudApp>(o);
}

}  // namespace lumora::test
