/*
 * Encrypts and decrypts the vault's texts by joining the key held through m_key with
 * AesCtrTextCipher.
 */
#include "features/campus_management/data/campus_document_crypto_service.h"

#include "core/security/aes_ctr_text_cipher.h"
#include "core/security/secure_settings_service.h"

#include <memory>
#include <optional>

const kit::Provider<CampusDocumentCrypto> campusDocumentCryptoProvider{
    "campusDocumentCryptoProvider", [](kit::Ref& ref) {
      return std::make_shared<CampusDocumentCrypto>(ref.read(secureSettingsServiceProvider));
    }};

QCoro::Task<QString> CampusDocumentCrypto::encryptText(QString plain) {
  const QByteArray key = co_await _getOrCreateKey();
  co_return AesCtrTextCipher::sealText(key, plain);
}

QCoro::Task<QString> CampusDocumentCrypto::decryptText(QString text) {
  const std::optional<AesCtrTextCipher::Sealed> sealed = AesCtrTextCipher::partsOf(text);
  // Plain text returns before the key is fetched, so it stays readable when the secure store
  // fails, and reading it never causes a key to be made.
  if (!sealed) co_return text;
  const QByteArray key = co_await _getOrCreateKey();
  co_return QString::fromUtf8(AesCtrTextCipher::open(key, sealed->iv, sealed->cipher));
}
