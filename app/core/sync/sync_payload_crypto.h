#pragma once

#include "core/security/aes_ctr_text_cipher.h"
#include "core/security/secure_cipher_key.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class SecureSettingsService;

// A queue key that cannot be read, made or kept, or a protected payload that cannot be opened.
using SyncPayloadError = CipherError;

// Protects queued payloads at rest with the installation's queue key, kept only in the secure store
// under "sync_queue_aes_key" (standard Base64 of 32 bytes). The stored form is Base64(IV) ":" Base64(cipher
// text): AES-256 in counter mode from a fresh 16-byte IV over the PKCS#7-padded UTF-8 bytes. Rows already
// queued can only be read with that key, so it is made only when the store answers that it holds none,
// and never replaced.
class SyncPayloadCrypto {
 public:
  static constexpr const char* kKeyName = "sync_queue_aes_key";
  static constexpr int kKeyBytes = AesCtrTextCipher::kKeyBytes;
  static constexpr int kIvBytes = AesCtrTextCipher::kIvBytes;

  explicit SyncPayloadCrypto(SecureSettingsService& secure)
      : m_key(secure, QString::fromLatin1(kKeyName), QStringLiteral("sync queue key")) {}

  // Throws SyncPayloadError when the key cannot be read or made.
  QCoro::Task<QString> encrypt(QString plain);
  // A text that does not split into exactly two parts at ":" is not protected and comes back unchanged.
  // Throws SyncPayloadError for a damaged text or when the key cannot be read.
  QCoro::Task<QString> decrypt(QString stored);
  // SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
  static QString checksumOf(const QString& text);

  // The cipher: AES-256-CTR whose counter is the whole 128-bit block, starting at `iv` and counting up
  // big-endian, over `plain` padded by PKCS#7 (1 to 16 bytes, always at least one).
  static QByteArray seal(const QByteArray& key, const QByteArray& iv, const QByteArray& plain) {
    return AesCtrTextCipher::seal(key, iv, plain);
  }
  // The reverse; throws SyncPayloadError for wrong sizes or a padding that is not PKCS#7.
  static QByteArray open(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher) {
    return AesCtrTextCipher::open(key, iv, cipher);
  }

  // The stored form of `plain` under `key`, from a fresh random IV (what encrypt writes).
  static QString sealText(const QByteArray& key, const QString& plain) {
    return AesCtrTextCipher::sealText(key, plain);
  }
  // The text of a stored form; throws SyncPayloadError for anything else (an unprotected text too),
  // a damaged one, or one sealed under another key.
  static QString openText(const QByteArray& key, const QString& stored);
  // The queue key (made when the store holds none), for a caller that seals many values with one read
  // of the store. Throws SyncPayloadError as encrypt does. Callers keep it in memory only.
  QCoro::Task<QByteArray> queueKey() { return m_key.get(); }

 private:
  // Read from the store on every use; nothing keeps it between calls.
  SecureCipherKey m_key;
};

extern const kit::Provider<SyncPayloadCrypto> syncPayloadCryptoProvider;
