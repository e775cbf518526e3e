/*
 * Builds one cloud client from its options: either services embedded in the process over a
 * database in the data folder, or REST services over a shared HTTP client with a local database
 * beside them. The constructor creates the parts in order of dependence, and the destructor
 * releases the services before what they refer to. In embedded mode two document clients, one for
 * the program and one for the server, share a store and tell each other of their commits. Methods
 * that act on the embedded server test a pointer that is null under REST and then return false or
 * nothing.
 */
#include "cloud/cloud_app.h"

#include "kit/paths.h"

#include "cloud/cloud_exception.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/document_store.h"
#include "cloud/embedded/embedded_document_backend.h"
#include "cloud/embedded/embedded_functions.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/embedded/embedded_storage.h"
#include "cloud/embedded/server_store.h"
#include "cloud/rest/http_client.h"
#include "cloud/rest/rest_document_backend.h"
#include "cloud/rest/rest_services.h"
#include "kit/sqlite.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cloud {

namespace {
const QString kFirstAdminFile = QStringLiteral("first-admin-password.txt");

// Written with owner-only rights from the first byte: the file holds a password.
bool writePrivateFile(const QString& path, const QByteArray& content) {
  const QByteArray native = QFile::encodeName(path);
  // The mode counts only when open creates the file; the fchmod after it sets the same rights on a
  // file that already existed.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  qint64 done = 0;
  // write may take fewer bytes than offered: if 100 of 120 go out, the next round offers the
  // remaining 20.
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += n;
  }
  // Some file systems report a failed write only at close, so its result counts too.
  return ::close(fd) == 0;
}
}  // namespace

QString CloudOptions::resolvedDataFolder() const {
  return dataFolder.isEmpty() ? CloudApp::defaultDataFolder() : dataFolder;
}

QString CloudOptions::resolvedFunctionsEndpoint() const {
  if (!functionsEndpoint.isEmpty()) return functionsEndpoint;
  // Both values are filled in by one arg call, so a percent marker inside the region is not
  // replaced by the project. Region "r1" and project "demo" begin the host name with "r1-demo".
  return QStringLiteral("https://%1-%2.cloudfunctions.net").arg(region, projectId);
}

// Members are destroyed in reverse order of declaration, after the resets in ~CloudApp, so the
// databases outlast the stores built on them. The raw pointers own nothing: they point into
// objects held by storage, firestore and serverFirestore, and stay null on the REST backend.
struct CloudApp::Impl {
  CloudOptions options;
  QString folder;
  FaultInjector faults;
  std::unique_ptr<kit::sql::Database> db;
  std::unique_ptr<kit::sql::Database> cacheDb;  // REST without persistence: the local copy in memory
  std::unique_ptr<DocumentStore> store;
  std::unique_ptr<EmbeddedIdentity> identity;
  std::unique_ptr<ServerStore> serverStore;
  EmbeddedStorage* embeddedStorage = nullptr;
  std::unique_ptr<QNetworkAccessManager> network;
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<Auth> auth;
  std::unique_ptr<Firestore> firestore;
  std::unique_ptr<Firestore> serverFirestore;
  EmbeddedDocumentBackend* clientBackend = nullptr;
  EmbeddedDocumentBackend* serverBackend = nullptr;
  // Empty until setCommitTrigger is called; the commit observers test it at each commit.
  std::function<void(const std::vector<QString>&)> trigger;
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Functions> functions;

  void createFirstAdmin();
};

QString CloudApp::defaultDataFolder() {
  // The same root as every other local store of the program.
  return QDir(kit::dataRoot()).filePath(QStringLiteral("cloud"));
}

CloudApp::CloudApp(CloudOptions options) : d(std::make_unique<Impl>()) {
  d->options = std::move(options);
  d->folder = d->options.resolvedDataFolder();
  // mkpath also succeeds when the folder already exists, so later starts pass here too.
  if (!QDir().mkpath(d->folder)) {
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("Cannot create the cloud data folder %1").arg(d->folder));
  }
  QFile::setPermissions(d->folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  if (d->options.backend == CloudOptions::Backend::Embedded) {
    d->db = std::make_unique<kit::sql::Database>(QDir(d->folder).filePath(QStringLiteral("cloud.db")));
    // NORMAL syncs to disk less often than FULL, which makes commits faster at some cost in
    // durability on a power loss.
    d->db->execScript(QStringLiteral("PRAGMA synchronous = NORMAL;"));
    d->store = std::make_unique<DocumentStore>(*d->db);
    d->serverStore = std::make_unique<ServerStore>(*d->db);
    d->identity = std::make_unique<EmbeddedIdentity>(
        *d->db,
        EmbeddedIdentity::Options{d->options.passwordHashIterations, d->options.idTokenLifetimeSeconds});
    // Auth keeps its session table in the same database file as the embedded accounts and
    // documents.
    d->auth = std::make_unique<Auth>(std::make_unique<EmbeddedAuthBackend>(*d->identity, d->faults), *d->db);
    auto client = std::make_unique<EmbeddedDocumentBackend>(*d->store, d->faults);
    auto server = std::make_unique<EmbeddedDocumentBackend>(*d->store, d->faults);
    // Each client's listeners hear of the other's writes, as they would from the service, and the
    // server's triggers run on both.
    Impl* impl = d.get();
    // peer is the address of the object itself, which does not change when its unique_ptr moves
    // into a Firestore below. The trigger is looked up through impl at commit time, so one
    // installed after construction still runs.
    client->setCommitObserver([peer = server.get(), impl](const std::vector<QString>& paths) {
      peer->announce(paths);
      if (impl->trigger) impl->trigger(paths);
    });
    server->setCommitObserver([peer = client.get(), impl](const std::vector<QString>& paths) {
      peer->announce(paths);
      if (impl->trigger) impl->trigger(paths);
    });
    // Taken before the moves below, which leave client and server empty.
    d->clientBackend = client.get();
    d->serverBackend = server.get();
    d->firestore = std::make_unique<Firestore>(std::move(client));
    d->serverFirestore = std::make_unique<Firestore>(std::move(server));
    auto storage = std::make_unique<EmbeddedStorage>(
        *d->db, QDir(d->folder).filePath(QStringLiteral("storage")), d->faults, d->options.storagePort);
    d->embeddedStorage = storage.get();
    d->storage = std::make_unique<Storage>(std::move(storage));
    d->functions = std::make_unique<Functions>(
        std::make_unique<EmbeddedFunctions>(*d->identity, d->faults, this), *d->auth);
    // Runs at each embedded start, and needs the identity service and the folder to be in place.
    d->createFirstAdmin();
  } else {
    d->db = std::make_unique<kit::sql::Database>(QDir(d->folder).filePath(QStringLiteral("local.db")));
    // The session always goes to local.db, while documents go to an in-memory database when
    // persistence is off. A user then stays signed in across restarts although the cached
    // documents are gone.
    kit::sql::Database* cache = d->db.get();
    if (!d->options.firestore.persistenceEnabled) {
      d->cacheDb = std::make_unique<kit::sql::Database>(QStringLiteral(":memory:"));
      cache = d->cacheDb.get();
    }
    d->store = std::make_unique<DocumentStore>(*cache);
    d->network = std::make_unique<QNetworkAccessManager>();
    d->http = std::make_unique<HttpClient>(*d->network, d->faults, d->options.connectTimeoutMs,
                                           d->options.receiveTimeoutMs);
    // Created before the document, storage and function services, which take a reference to it.
    d->auth = std::make_unique<Auth>(std::make_unique<RestAuthBackend>(*d->http, d->options), *d->db);
    d->firestore = std::make_unique<Firestore>(
        std::make_unique<RestDocumentBackend>(*d->http, *d->auth, d->options, *d->store));
    d->storage =
        std::make_unique<Storage>(std::make_unique<RestStorageBackend>(*d->http, *d->auth, d->options));
    d->functions =
        std::make_unique<Functions>(std::make_unique<RestFunctions>(*d->http, d->options), *d->auth);
  }
  d->firestore->setSettings(d->options.firestore);
  if (d->serverFirestore) d->serverFirestore->setSettings(d->options.firestore);
  Firestore* fs = d->firestore.get();
  // Going offline and coming back are treated alike: the flag is ignored and the client refreshes
  // in both cases.
  d->faults.onOfflineChanged([fs](bool) { fs->_refreshAll(); });
}

CloudApp::~CloudApp() {
  // Requests in flight end first, while everything that waits on them is still there.
  if (d->http) d->http->close();
  // Listeners and pending work go before the services they read.
  d->functions.reset();
  d->storage.reset();
  d->firestore.reset();
  d->serverFirestore.reset();
  // Last of the services, because functions, and under REST also storage and documents, hold a
  // reference to it. The stores, the HTTP client and the databases follow when Impl is destroyed.
  d->auth.reset();
}

void CloudApp::Impl::createFirstAdmin() {
  // Whoever signed up with a master address would be a super administrator: each one without a login
  // is held by one whose password nobody knows (its owner has it set by the first administrator).
  auto reserveTheOthers = [this] {
    // Addresses that already have an account are skipped, so repeating this at each start, or
    // listing an address twice, adds nothing.
    for (const QString& e : options.masterSuperAdminEmails) {
      if (!e.trimmed().isEmpty() && !identity->findByEmail(e.trimmed()))
        identity->createAccountNow(e.trimmed(), crypto::randomPassword(32));
    }
  };
  // On later starts no password is issued or written; master addresses added to the options since
  // then are still reserved.
  if (identity->accountCount() > 0) {
    reserveTheOthers();
    return;
  }
  QString email;
  // The first address that is not blank becomes the administrator. From "", " a@x " and "b@x" it
  // takes "a@x", and "b@x" is reserved afterwards.
  for (const QString& e : options.masterSuperAdminEmails) {
    if (!e.trimmed().isEmpty()) {
      email = e.trimmed();
      break;
    }
  }
  // Without a master address no account is created, and the next start tries again.
  if (email.isEmpty()) return;
  const QString password = crypto::randomPassword(16);
  // Must come before reserveTheOthers, which would otherwise give this address a password that
  // nobody is told.
  identity->createAccountNow(email, password);
  reserveTheOthers();
  const QString file = QDir(folder).filePath(kFirstAdminFile);
  const QByteArray text = QStringLiteral(
                              "Lumora local cloud: first administrator\ne-mail: %1\npassword: %2\n"
                              "Sign in, change this password, then delete this file.\n")
                              .arg(email, password)
                              .toUtf8();
  // The result decides only whether the printed line names the file.
  const bool written = writePrivateFile(file, text);
  if (options.printFirstAdminPassword) {
    std::fprintf(stdout, "[cloud] First administrator account created: %s  password: %s%s%s\n",
                 qPrintable(email), qPrintable(password), written ? "  (also in " : "",
                 written ? qPrintable(file + QLatin1Char(')')) : "");
    // Stdout is buffered when it is not a terminal; flushing makes the line appear at once.
    std::fflush(stdout);
  }
}

Firestore& CloudApp::firestore() {
  return *d->firestore;
}
Firestore& CloudApp::serverFirestore() {
  return d->serverFirestore ? *d->serverFirestore : *d->firestore;
}
// Only the client's backend and the storage get rules here, which leaves serverFirestore unbound
// by them. One caller function serves both, so documents and storage judge the same identity.
bool CloudApp::setAccessRules(DocumentReadRules reads, DocumentWriteRules writes, StorageRules storage) {
  if (!d->clientBackend) return false;
  Auth* auth = d->auth.get();
  EmbeddedIdentity* identity = d->identity.get();
  // The claims are read from the account at each call: a change an administrator made binds at once.
  auto caller = [auth, identity]() -> WriteCaller {
    // The session says who is calling, and the account record supplies the claims. A signed-out
    // user yields an empty WriteCaller, which the rules still get to judge.
    const std::optional<User> user = auth->currentUser();
    if (!user) return WriteCaller{};
    const std::optional<User> account = identity->findByUid(user->uid);
    // An account removed while its session lives is nobody.
    if (!account) return WriteCaller{};
    return WriteCaller{user->uid, user->email, account->claims};
  };
  d->clientBackend->setRules(std::move(reads), std::move(writes), caller);
  d->embeddedStorage->setRules(std::move(storage), caller);
  return true;
}
std::optional<Map> CloudApp::storedDocument(const QString& path) const {
  if (!d->clientBackend) return std::nullopt;
  // Reads the store directly: going through firestore() would apply the rules that may be asking
  // for this document.
  const std::optional<DocumentData> doc = d->store->get(path);
  return doc ? std::optional<Map>(doc->fields) : std::nullopt;
}
bool CloudApp::setCommitTrigger(std::function<void(const std::vector<QString>& paths)> trigger) {
  if (!d->clientBackend) return false;
  // Replaces the previous trigger; an empty function switches it off.
  d->trigger = std::move(trigger);
  return true;
}
bool CloudApp::putServerDocument(const QString& path, const std::optional<Map>& fields) {
  if (!d->clientBackend) return false;
  Write write;
  write.path = path;
  // No fields means delete, while an empty Map is still a write, of a document without fields.
  if (fields) {
    write.fields = *fields;
  } else {
    write.kind = Write::Kind::Delete;
  }
  // Committing on the store bypasses both backends and with them the observers that announce
  // writes and run the trigger, so both clients are told by hand afterwards.
  d->store->commit({write});
  d->clientBackend->announce({path});
  d->serverBackend->announce({path});
  return true;
}
std::vector<std::pair<QString, Map>> CloudApp::storedCollection(const QString& collectionPath) const {
  std::vector<std::pair<QString, Map>> out;
  if (!d->clientBackend) return out;
  QuerySpec query;
  // The last segment names the collection and the rest is its parent: "schools/7/rooms" gives
  // "schools/7" and "rooms", and a top-level "users" gives an empty parent.
  query.parentPath = collectionPath.section(QLatin1Char('/'), 0, -2);
  query.collectionId = collectionPath.section(QLatin1Char('/'), -1);
  // The id returned is the last segment of the document's path.
  for (const DocumentData& doc : d->store->query(query)) out.emplace_back(doc.path.section(QLatin1Char('/'), -1), doc.fields);
  return out;
}
bool CloudApp::setDocumentWriteRules(DocumentWriteRules rules) {
  if (!d->clientBackend) return false;
  // Leaves the read rules and the storage rules from setAccessRules as they are.
  d->clientBackend->setWriteRules(std::move(rules));
  return true;
}
bool CloudApp::settleAccountsWithoutClaims(
    const QString& profiles, const std::function<std::optional<Map>(const Map& profile)>& claimsOf) {
  if (!d->identity) return false;
  DocumentStore* store = d->store.get();
  // The lambda captures by reference, which holds because the work is finished before this call
  // returns.
  return d->identity->settleAccountsWithoutClaimsOnce([&](const User& account) -> std::optional<Map> {
    // With profiles "users" and uid "u1" this reads "users/u1"; a missing document gives no
    // claims, and claimsOf is not called.
    const std::optional<DocumentData> profile = store->get(profiles + QLatin1Char('/') + account.uid);
    return profile ? claimsOf(profile->fields) : std::nullopt;
  });
}
Auth& CloudApp::auth() {
  return *d->auth;
}
Storage& CloudApp::storage() {
  return *d->storage;
}
Functions& CloudApp::functions() {
  return *d->functions;
}
FaultInjector& CloudApp::faults() {
  return d->faults;
}
const CloudOptions& CloudApp::options() const {
  return d->options;
}
QString CloudApp::dataFolder() const {
  return d->folder;
}
QString CloudApp::firstAdminPasswordFile() const {
  // Only builds the path, whether or not the file exists: it may never have been written, or the
  // administrator may have deleted it.
  return QDir(d->folder).filePath(kFirstAdminFile);
}
EmbeddedIdentity* CloudApp::identityAdmin() {
  return d->identity.get();
}
ServerStore* CloudApp::serverStore() {
  return d->serverStore.get();
}
quint16 CloudApp::storagePort() const {
  return d->embeddedStorage ? d->embeddedStorage->port() : 0;
}

}  // namespace cloud
