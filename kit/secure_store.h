#pragma once

#include "kit/async.h"
#include "kit/clock.h"
#include "kit/logging.h"

#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThreadPool;

namespace kit {

// Outcome of a secure read. Absent means the key was never written or was removed;
// anything the store cannot vouch for (locked keyring, damaged file, time-out) is Error.
struct SecureResult {
  enum class Status { Ok, Absent, Error } status = Status::Error;
  QString value;
  QString error;

  static SecureResult ok(QString value) { return {Status::Ok, std::move(value), {}}; }
  static SecureResult absent() { return {Status::Absent, {}, {}}; }
  static SecureResult failure(QString error) { return {Status::Error, {}, std::move(error)}; }
  bool isOk() const { return status == Status::Ok; }
};

// The device's store of secrets. Never throws; error texts never contain a secret.
class SecureStore {
 public:
  virtual ~SecureStore() = default;
  virtual QCoro::Task<SecureResult> read(QString key) = 0;
  // No value means success, otherwise the error text.
  virtual QCoro::Task<std::optional<QString>> write(QString key, QString value) = 0;
  // Removing a key that is not there succeeds.
  virtual QCoro::Task<std::optional<QString>> remove(QString key) = 0;
  virtual QString backendName() const = 0;
};

// Receives the one warning a store has to give (no secret in it).
using SecureStoreWarningSink = std::function<void(const QString&)>;
SecureStoreWarningSink secureStoreWarningsTo(Log& log);

// What a keyring answered, before the store applies its markers.
struct KeyringReply {
  enum class Outcome { Ok, NotFound, Error } outcome = Outcome::Error;
  QString value;
  QString error;
};

// A platform keyring, reduced to what the keychain store needs; the qtkeychain one is the
// production member, tests supply their own.
class KeyringBackend {
 public:
  virtual ~KeyringBackend() = default;
  virtual QCoro::Task<KeyringReply> read(QString key) = 0;
  virtual QCoro::Task<KeyringReply> write(QString key, QString value) = 0;
  virtual QCoro::Task<KeyringReply> remove(QString key) = 0;
  virtual QString name() const = 0;
};

// The keyring of the desktop through qtkeychain, entries under `service`.
std::shared_ptr<KeyringBackend> makeQtKeychainBackend(const QString& service = QStringLiteral("Lumora"));

// Secrets in the platform keyring. A locked keyring answers "not found", so the store keeps a
// non-secret marker file per written key in `markerDir`; "not found" for a marked key is an
// Error, never Absent. Every keyring call has a time limit (a prompt may never be answered).
class KeychainSecureStore final : public SecureStore {
 public:
  struct Options {
    std::chrono::milliseconds timeout{5000};
    Clock* clock = nullptr;  // the process clock when null
  };

  explicit KeychainSecureStore(QString markerDir, std::shared_ptr<KeyringBackend> backend = {});
  KeychainSecureStore(QString markerDir, std::shared_ptr<KeyringBackend> backend, Options options);

  QCoro::Task<SecureResult> read(QString key) override;
  QCoro::Task<std::optional<QString>> write(QString key, QString value) override;
  QCoro::Task<std::optional<QString>> remove(QString key) override;
  QString backendName() const override;

 private:
  QString m_markerDir;
  std::shared_ptr<KeyringBackend> m_backend;
  Options m_options;
  Future<Unit> m_lastTurn;  // operations take turns so a marker always matches the keyring's last answer
};

// Secrets in an encrypted file in `folder`: each value sealed with AES-256-GCM under a random
// nonce, the key in a file of its own, both readable by the owner only. Without a keyring the
// key sits beside the data, so the store says once (through `warn`) that file permissions are
// all that protect the secrets. Work runs in order on a worker thread.
class FileSecureStore final : public SecureStore {
 public:
  explicit FileSecureStore(QString folder, SecureStoreWarningSink warn = {});
  ~FileSecureStore() override;

  QCoro::Task<SecureResult> read(QString key) override;
  QCoro::Task<std::optional<QString>> write(QString key, QString value) override;
  QCoro::Task<std::optional<QString>> remove(QString key) override;
  QString backendName() const override { return QStringLiteral("file"); }

  QString folder() const { return m_folder; }
  static QString dataFileName() { return QStringLiteral("secure_store.dat"); }
  static QString keyFileName() { return QStringLiteral("secure_store.key"); }

 private:
  QString m_folder;
  std::unique_ptr<QThreadPool> m_worker;
};

// In-memory fake for tests; each kind of operation can be told to fail with a given text.
class MemorySecureStore final : public SecureStore {
 public:
  QCoro::Task<SecureResult> read(QString key) override;
  QCoro::Task<std::optional<QString>> write(QString key, QString value) override;
  QCoro::Task<std::optional<QString>> remove(QString key) override;
  QString backendName() const override { return QStringLiteral("memory"); }

  // A set error makes every later call of that kind fail with it; nullopt heals.
  void failReads(std::optional<QString> error) { m_readError = std::move(error); }
  void failWrites(std::optional<QString> error) { m_writeError = std::move(error); }
  void failRemoves(std::optional<QString> error) { m_removeError = std::move(error); }
  const std::map<QString, QString>& values() const { return m_values; }

 private:
  std::map<QString, QString> m_values;
  std::optional<QString> m_readError;
  std::optional<QString> m_writeError;
  std::optional<QString> m_removeError;
};

struct DefaultSecureStoreOptions {
  SecureStoreWarningSink warn;  // the file store's warning
  std::chrono::milliseconds probeTimeout{1500};
  std::chrono::milliseconds jobTimeout{5000};
};

// True when a Secret Service answers on the session bus within `limit` (blocks at most that long).
bool secretServiceAnswers(std::chrono::milliseconds limit);

// The keyring when a Secret Service answers and libsecret is there to reach it, else the file store.
// `fallbackDir` holds the store's own files: the encrypted file store, or the keyring markers.
std::shared_ptr<SecureStore> createDefaultSecureStore(const QString& fallbackDir,
                                                      DefaultSecureStoreOptions options = {});

}  // namespace kit
