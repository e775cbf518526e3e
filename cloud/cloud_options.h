#pragma once

#include "cloud/firestore.h"

#include <QString>
#include <QStringList>

namespace cloud {

// Which backend serves the cloud client, and the project options of each.
struct CloudOptions {
  enum class Backend { Embedded, Rest };
  Backend backend = Backend::Embedded;

  // Local data (embedded service, REST local copy, signed-in user). Empty: $LUMORA_HOME/cloud.
  QString dataFolder;
  FirestoreSettings firestore;

  // Deployment: the first address gets the first account of an empty embedded identity store.
  QStringList masterSuperAdminEmails{QStringLiteral("admin@lumora.local")};
  // Deployment: an account the server's delete functions refuse to remove; empty: none.
  QString protectedDemoAccountEmail;

  // Embedded backend.
  quint16 storagePort = 9199;  // loopback port of download URLs; 0 picks a free one
  int passwordHashIterations = 120'000;
  qint64 idTokenLifetimeSeconds = 3600;
  bool printFirstAdminPassword = true;

  // REST backend: the cloud project.
  QString apiKey;
  QString appId;
  QString projectId;
  QString storageBucket;
  QString authDomain;
  QString region = QStringLiteral("us-central1");
  QString identityEndpoint = QStringLiteral("https://identitytoolkit.googleapis.com");
  QString tokenEndpoint = QStringLiteral("https://securetoken.googleapis.com");
  QString firestoreEndpoint = QStringLiteral("https://firestore.googleapis.com");
  QString storageEndpoint = QStringLiteral("https://firebasestorage.googleapis.com");
  QString functionsEndpoint;  // empty: https://<region>-<projectId>.cloudfunctions.net
  int connectTimeoutMs = 10'000;
  int receiveTimeoutMs = 10'000;
  int pollIntervalMs = 10'000;      // listeners re-read this often (the REST API has no push)
  int pendingWriteRetryMs = 5'000;  // queued offline writes are tried again this often

  QString resolvedDataFolder() const;
  QString resolvedFunctionsEndpoint() const;
};

}  // namespace cloud
