#include "core/security/secure_cipher_key.h"

#include "core/security/aes_ctr_text_cipher.h"
#include "core/security/secure_settings_service.h"

#include <exception>

namespace {

QString describeStoreError(const QString& error) {
  return error.isEmpty() ? QStringLiteral("unknown error") : error;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> SecureCipherKey::_stored() {
  const kit::SecureResult stored = co_await m_secure.readSecureChecked(m_keyName);
  if (stored.status == kit::SecureResult::Status::Error) {
    throw CipherError(QStringLiteral("The %1 could not be read: %2").arg(m_label, describeStoreError(stored.error)));
  }
  if (!stored.isOk() || stored.value.isEmpty()) co_return std::nullopt;
  co_return AesCtrTextCipher::keyFromText(stored.value, m_label);
}

QCoro::Task<QByteArray> SecureCipherKey::get() {
  const std::optional<QByteArray> stored = co_await _stored();
  if (stored) co_return *stored;
  if (m_creation) {
    const kit::Future<QByteArray> running = *m_creation;
    co_return co_await running;
  }
  kit::Future<QByteArray> creation;
  m_creation = creation;
  std::exception_ptr failure;
  QByteArray key;
  try {
    key = co_await _create();
  } catch (...) {
    failure = std::current_exception();
  }
  m_creation.reset();
  if (failure) {
    creation.fail(failure);
    std::rethrow_exception(failure);
  }
  creation.complete(key);
  co_return key;
}

// Looks again first: a caller whose "no key" answer was read before an earlier creation finished must
// find that key, not make another.
QCoro::Task<QByteArray> SecureCipherKey::_create() {
  const std::optional<QByteArray> again = co_await _stored();
  if (again) co_return *again;

  const QByteArray key = AesCtrTextCipher::randomBytes(AesCtrTextCipher::kKeyBytes, QStringLiteral("the ") + m_label);
  const QString text = AesCtrTextCipher::keyText(key);
  const std::optional<QString> refused = co_await m_secure.writeSecureChecked(m_keyName, text);
  if (refused) {
    throw CipherError(
        QStringLiteral("The new %1 could not be stored: %2").arg(m_label, describeStoreError(*refused)));
  }
  // A store that accepts a write it does not keep (a locked keyring) must not get values sealed with a key
  // that is lost on the next read.
  const kit::SecureResult back = co_await m_secure.readSecureChecked(m_keyName);
  if (!back.isOk() || back.value != text) {
    throw CipherError(QStringLiteral("The new %1 did not read back from the secure store").arg(m_label));
  }
  co_return key;
}
