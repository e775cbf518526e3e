/*
 * Stores secrets in the system keyring through QtKeychain, running one operation at a time per
 * store and giving each a time limit. A read, write or remove first copies what it needs out of
 * the store, then queues behind the operation before it, then calls the backend and turns the
 * reply into its result. Small marker files beside the keyring record which keys were written.
 * They let a read that finds nothing tell a key that was never stored from one the keyring does
 * not give out at present.
 */
#include "kit/secure_store.h"
#include "kit/async.h"
#include "kit/private_files.h"

#include <QCryptographicHash>
#include <QDir>

#include <qt6keychain/keychain.h>

namespace kit {

namespace {

using Outcome = KeyringReply::Outcome;

// The value is copied out here because the job deletes itself once it has finished. wantsValue may
// be true only for a ReadPasswordJob, since the cast below is unchecked.
KeyringReply replyOf(QKeychain::Job* job, bool wantsValue) {
  switch (job->error()) {
    case QKeychain::NoError: {
      KeyringReply r{Outcome::Ok, {}, {}};
      if (wantsValue) r.value = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
      return r;
    }
    case QKeychain::EntryNotFound: return {Outcome::NotFound, {}, {}};
    default: break;
  }
  QString text = job->errorString();
  // A job may fail without a message; error code 7 then reads "keyring error 7", so the caller
  // never gets a failure with empty text.
  if (text.isEmpty()) text = QStringLiteral("keyring error %1").arg(static_cast<int>(job->error()));
  return {Outcome::Error, {}, text};
}

// Free of the backend object: a call that outlives its store must not touch it.
QCoro::Task<KeyringReply> runJob(QKeychain::Job* job, bool wantsValue) {
  job->setAutoDelete(true);
  Future<KeyringReply> done;
  // Connected before start() so that the finish cannot be missed. The lambda holds its own copy of
  // the future, which shares its state with the one awaited below.
  QObject::connect(job, &QKeychain::Job::finished, job,
                   [done, wantsValue](QKeychain::Job* j) mutable { done.complete(replyOf(j, wantsValue)); });
  job->start();
  co_return co_await done;
}

class QtKeychainBackend final : public KeyringBackend {
 public:
  explicit QtKeychainBackend(QString service) : m_service(std::move(service)) {}

  // Not a coroutine itself: it sets up the job and hands back the task of runJob, which holds no
  // pointer to this backend.
  QCoro::Task<KeyringReply> read(QString key) override {
    auto* job = new QKeychain::ReadPasswordJob(m_service);  // deletes itself when finished
    job->setKey(key);
    return runJob(job, true);
  }
  QCoro::Task<KeyringReply> write(QString key, QString value) override {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    return runJob(job, false);
  }
  QCoro::Task<KeyringReply> remove(QString key) override {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return runJob(job, false);
  }
  QString name() const override { return QStringLiteral("qtkeychain"); }

 private:
  QString m_service;
};

// One small owner-only file per key the store has written, holding only the key's name.
class Markers {
 public:
  // Unknown means the marker could not be read, which must not be taken for Unset: that would
  // report a stored secret as absent.
  enum class State { Set, Unset, Unknown };
  struct Check {
    State state = State::Unknown;
    QString error;
  };

  explicit Markers(const QString& dir) : m_dir(dir) {}

  Check check(const QString& key) const {
    const privatefiles::FileContent f = privatefiles::readPrivateFile(pathOf(key));
    switch (f.status) {
      case privatefiles::FileContent::Status::Ok: return {State::Set, {}};
      case privatefiles::FileContent::Status::Missing: return {State::Unset, {}};
      case privatefiles::FileContent::Status::Error: break;
    }
    return {State::Unknown, QStringLiteral("cannot tell whether \"%1\" was stored: %2").arg(key, f.error)};
  }
  std::optional<QString> set(const QString& key) const {
    if (auto err = privatefiles::ensurePrivateDir(m_dir)) return err;
    return privatefiles::writePrivateFile(pathOf(key), key.toUtf8());
  }
  std::optional<QString> clear(const QString& key) const {
    return privatefiles::removePrivateFile(pathOf(key));
  }

 private:
  // Hashed so that any key name makes a valid, short file name.
  QString pathOf(const QString& key) const {
    // SHA-256 gives 32 bytes, so 64 hex digits and a file name of 71 characters whatever the key's
    // length.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(m_dir).filePath(QString::fromLatin1(digest) + QStringLiteral(".marker"));
  }

  QString m_dir;
};

// Lets the next queued operation start when this one ends, however it ends.
struct Turn {
  Future<Unit> mine;
  // Runs on every exit, early co_return and exception included. Without it the operations queued
  // behind would wait for good.
  ~Turn() { mine.complete({}); }
};

// What an operation needs once it has waited for its turn: the store may be gone by then.
struct Call {
  // Shared ownership keeps the backend alive while the operation waits, even if the store is
  // destroyed.
  std::shared_ptr<KeyringBackend> backend;
  std::chrono::milliseconds limit;
  // Borrowed, so a clock given in the options has to outlive the operations that use it.
  Clock* clock;
};

// Nullopt when the keyring did not answer in time (the call may still land later).
QCoro::Task<std::optional<KeyringReply>> limited(QCoro::Task<KeyringReply> call, Call c) {
  // Exceptions become an Error reply, so callers have only two cases to handle: a reply, or
  // nullopt for a timeout.
  try {
    co_return co_await withTimeout(Future<KeyringReply>::fromTask(std::move(call)), c.limit, *c.clock);
  } catch (...) {
    co_return KeyringReply{Outcome::Error, {}, describeException(std::current_exception())};
  }
}

// Seconds with a fraction only where needed: 2500 ms reads "2.5 s", 1000 ms reads "1 s".
QString timeoutText(std::chrono::milliseconds limit) {
  return QStringLiteral("the keyring did not answer within %1 s")
      .arg(QString::number(limit.count() / 1000.0));
}

}  // namespace

std::shared_ptr<KeyringBackend> makeQtKeychainBackend(const QString& service) {
  return std::make_shared<QtKeychainBackend>(service);
}

KeychainSecureStore::KeychainSecureStore(QString markerDir, std::shared_ptr<KeyringBackend> backend)
    : KeychainSecureStore(std::move(markerDir), std::move(backend), Options{}) {}

KeychainSecureStore::KeychainSecureStore(QString markerDir, std::shared_ptr<KeyringBackend> backend,
                                         Options options)
    : m_markerDir(std::move(markerDir)),
      m_backend(backend ? std::move(backend) : makeQtKeychainBackend()),
      m_options(options) {
  // Nothing runs yet, so the first operation must find a turn that is already over.
  m_lastTurn.complete({});
}

QString KeychainSecureStore::backendName() const {
  return QStringLiteral("keychain (%1)").arg(m_backend->name());
}

QCoro::Task<SecureResult> KeychainSecureStore::read(QString key) {
  // Members are read only before the first co_await; afterwards the store may no longer exist.
  const Call call{m_backend, m_options.timeout, m_options.clock ? m_options.clock : &Clock::instance()};
  const Markers markers(m_markerDir);
  // Takes the future of the operation ahead and leaves a new one for the operation behind. With A,
  // B and C started in that order, B waits for A's turn and C for B's.
  const Future<Unit> previous = std::exchange(m_lastTurn, Future<Unit>{});
  const Turn turn{m_lastTurn};
  co_await previous;
  const std::optional<KeyringReply> reply = co_await limited(call.backend->read(key), call);
  // Leaving here ends the turn, so the next operation may start while the late keyring call is
  // still running.
  if (!reply) co_return SecureResult::failure(timeoutText(call.limit));
  switch (reply->outcome) {
    case Outcome::Ok: co_return SecureResult::ok(reply->value);
    case Outcome::Error: co_return SecureResult::failure(reply->error);
    case Outcome::NotFound: break;
  }
  // A locked keyring also says "not found": only a key never stored is absent.
  const Markers::Check mark = markers.check(key);
  switch (mark.state) {
    case Markers::State::Unset: co_return SecureResult::absent();
    case Markers::State::Unknown: co_return SecureResult::failure(mark.error);
    case Markers::State::Set: break;
  }
  co_return SecureResult::failure(
      QStringLiteral("the keyring has no entry for \"%1\" although one was stored; it may be locked")
          .arg(key));
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::write(QString key, QString value) {
  const Call call{m_backend, m_options.timeout, m_options.clock ? m_options.clock : &Clock::instance()};
  const Markers markers(m_markerDir);
  const Future<Unit> previous = std::exchange(m_lastTurn, Future<Unit>{});
  const Turn turn{m_lastTurn};
  co_await previous;
  // The marker goes first: a write that times out may still land in the keyring later.
  const Markers::Check before = markers.check(key);
  // Without knowing whether the key was stored before, a refused write could not decide what to do
  // with the marker, so it stops before touching the keyring.
  if (before.state == Markers::State::Unknown) co_return before.error;
  if (before.state == Markers::State::Unset) {
    if (auto err = markers.set(key)) co_return err;
  }
  const std::optional<KeyringReply> reply = co_await limited(call.backend->write(key, value), call);
  if (!reply) co_return timeoutText(call.limit);
  if (reply->outcome == Outcome::Ok) co_return std::nullopt;
  // The keyring refused: nothing was stored, so a key that was never stored stays absent.
  if (before.state == Markers::State::Unset) (void)markers.clear(key);
  co_return reply->error.isEmpty() ? QStringLiteral("the keyring did not store \"%1\"").arg(key)
                                   : reply->error;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::remove(QString key) {
  const Call call{m_backend, m_options.timeout, m_options.clock ? m_options.clock : &Clock::instance()};
  const Markers markers(m_markerDir);
  const Future<Unit> previous = std::exchange(m_lastTurn, Future<Unit>{});
  const Turn turn{m_lastTurn};
  co_await previous;
  const std::optional<KeyringReply> reply = co_await limited(call.backend->remove(key), call);
  // On a timeout or an error the marker stays, so a later read that finds nothing reports a
  // failure instead of an absent key.
  if (!reply) co_return timeoutText(call.limit);
  if (reply->outcome == Outcome::Error) co_return reply->error;
  co_return markers.clear(key);
}

}  // namespace kit
