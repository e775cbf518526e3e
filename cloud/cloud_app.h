#pragma once

#include "cloud/auth.h"
#include "cloud/cloud_options.h"
#include "cloud/document_rules.h"
#include "cloud/fault_injector.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"
#include "cloud/storage.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cloud {

class EmbeddedIdentity;
class ServerStore;

// One cloud client: document database, identity, storage and callables over the backend the
// options choose. Several may live in one process, each with its own data folder.
class CloudApp {
 public:
  explicit CloudApp(CloudOptions options = {});
  ~CloudApp();
  CloudApp(const CloudApp&) = delete;
  CloudApp& operator=(const CloudApp&) = delete;

  Firestore& firestore();
  // The server's own client of the same documents, which write rules do not bind: for the
  // in-process callable handlers (the client itself on the REST backend, whose server is remote).
  Firestore& serverFirestore();
  // Installs the project's rules on the embedded document and storage services, which then check
  // every call of `firestore()` and `storage()` as the caller of the moment (signed out too); false
  // on the REST backend, whose rules are deployed with the project.
  bool setAccessRules(DocumentReadRules reads, DocumentWriteRules writes, StorageRules storage);
  // The stored document at `path` past every rule, for the rules themselves (none: missing, or the
  // REST backend).
  std::optional<Map> storedDocument(const QString& path) const;
  // The embedded server's reaction to writes: called after every commit of either client with the paths
  // it wrote, before the commit's caller resumes (a real project's are deployed with it); false on the
  // REST backend.
  bool setCommitTrigger(std::function<void(const std::vector<QString>& paths)> trigger);
  // Writes (or, with none, removes) one document as the embedded server, at once, past every rule and
  // trigger, and tells every listener; false on the REST backend.
  bool putServerDocument(const QString& path, const std::optional<Map>& fields);
  // The ids and fields of the stored documents of a collection, past every rule (empty on REST).
  std::vector<std::pair<QString, Map>> storedCollection(const QString& collectionPath) const;
  // Replaces only the write rules (a test that makes a commit fail); false on the REST backend.
  bool setDocumentWriteRules(DocumentWriteRules rules);
  // Once per embedded data folder: each account without claims whose document `profiles`/uid exists
  // gets the claims `claimsOf` makes of that document (none: left without). Read from the stored
  // documents, so it is done when it returns; false when it already ran or on the REST backend.
  bool settleAccountsWithoutClaims(const QString& profiles,
                                   const std::function<std::optional<Map>(const Map& profile)>& claimsOf);
  Auth& auth();
  Storage& storage();
  Functions& functions();
  FaultInjector& faults();

  const CloudOptions& options() const;
  QString dataFolder() const;
  // Where the first start of the embedded backend writes the first administrator's password.
  QString firstAdminPasswordFile() const;
  // Account management of the embedded identity service (nullptr on the REST backend).
  EmbeddedIdentity* identityAdmin();
  // The embedded server's own records, out of every client's reach (nullptr on the REST backend).
  ServerStore* serverStore();
  // The loopback port of embedded download URLs (0 on the REST backend).
  quint16 storagePort() const;

  static QString defaultDataFolder();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace cloud
