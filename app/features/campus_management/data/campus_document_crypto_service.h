#pragma once

#include "core/security/secure_cipher_key.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class SecureSettingsService;

// The document vault's text cipher: the installation's one cipher (AesCtrTextCipher, so stored entries and
// other clients read it) under the vault's own key "campus_vault_aes_key", kept only in the secure store.
// The key is made only when the store answers that it holds none and used only once stored and read back;
// a store that fails to read or keep it fails the call (CipherError) and nothing is sealed.
class CampusDocumentCrypto {
 public:
  static constexpr const char* kKeyName = "campus_vault_aes_key";

  explicit CampusDocumentCrypto(SecureSettingsService& secure)
      : m_key(secure, QString::fromLatin1(kKeyName), QStringLiteral("vault key")) {}

  // Base64(IV) ":" Base64(cipher text), from a fresh random IV every call.
  QCoro::Task<QString> encryptText(QString plain);
  // A text that does not split into exactly two parts at ":" comes back unchanged (plain text kept in the
  // field passes through). Bytes that are not UTF-8 become U+FFFD. Throws CipherError for a cipher text
  // that is not whole blocks or whose padding fails (another machine's key, damage).
  QCoro::Task<QString> decryptText(QString text);

 private:
  QCoro::Task<QByteArray> _getOrCreateKey() { return m_key.get(); }

  SecureCipherKey m_key;
};

extern const kit::Provider<CampusDocumentCrypto> campusDocumentCryptoProvider;
