/*
 * Decides where secrets are kept: in the desktop keyring when its client library loads and the
 * service replies, otherwise in encrypted files. It also holds the in-memory store, whose
 * operations test their preset error before touching the map, so a failed write or remove leaves
 * the values as they were.
 */
#include "kit/secure_store.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QLibrary>

namespace kit {

// The sink keeps a reference, so `log` must outlive every copy of it.
SecureStoreWarningSink secureStoreWarningsTo(Log& log) {
  return [&log](const QString& text) { log.warning(text); };
}

QCoro::Task<SecureResult> MemorySecureStore::read(QString key) {
  if (m_readError) co_return SecureResult::failure(*m_readError);
  const auto it = m_values.find(key);
  if (it == m_values.end()) co_return SecureResult::absent();
  co_return SecureResult::ok(it->second);
}

QCoro::Task<std::optional<QString>> MemorySecureStore::write(QString key, QString value) {
  if (m_writeError) co_return m_writeError;
  m_values[key] = value;
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::remove(QString key) {
  if (m_removeError) co_return m_removeError;
  m_values.erase(key);
  co_return std::nullopt;
}

// An error reply counts as no answer, just like a time-out. The call blocks the calling thread.
bool secretServiceAnswers(std::chrono::milliseconds limit) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // Asking for a property also starts a Secret Service that the bus activates on demand.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  ask << QStringLiteral("org.freedesktop.Secret.Service") << QStringLiteral("Collections");
  const QDBusMessage reply = bus.call(ask, QDBus::Block, static_cast<int>(limit.count()));
  return reply.type() == QDBusMessage::ReplyMessage;
}

namespace {
// qtkeychain reaches a Secret Service only through libsecret, which it loads at run time.
bool keyringLibraryPresent() {
  // On Linux the name and version 0 resolve to libsecret-1.so.0. The library stays loaded after
  // this object is gone.
  QLibrary libsecret(QStringLiteral("secret-1"), 0);
  return libsecret.load();
}
}  // namespace

std::shared_ptr<SecureStore> createDefaultSecureStore(const QString& fallbackDir,
                                                      DefaultSecureStoreOptions options) {
  // The library is tried first, so without it the bus is not asked and no time is spent waiting.
  // options.warn is used by the file store alone.
  if (keyringLibraryPresent() && secretServiceAnswers(options.probeTimeout)) {
    KeychainSecureStore::Options keychain;
    keychain.timeout = options.jobTimeout;
    return std::make_shared<KeychainSecureStore>(
        QDir(fallbackDir).filePath(QStringLiteral("keyring_markers")), makeQtKeychainBackend(), keychain);
  }
  return std::make_shared<FileSecureStore>(fallbackDir, std::move(options.warn));
}

}  // namespace kit
