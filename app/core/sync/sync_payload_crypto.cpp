/*
 * Turns payload text into its stored form and back, with the cipher work left to AesCtrTextCipher
 * and the key fetched anew for each encrypt or decrypt. The static functions take the key from the
 * caller instead.
 */
#include "core/sync/sync_payload_crypto.h"

#include "core/security/secure_settings_service.h"
#include "kit/digest.h"

#include <QStringDecoder>

#include <exception>
#include <memory>

const kit::Provider<SyncPayloadCrypto> syncPayloadCryptoProvider{
    "syncPayloadCryptoProvider", [](kit::Ref& ref) {
      return std::make_shared<SyncPayloadCrypto>(ref.read(secureSettingsServiceProvider));
    }};

QString SyncPayloadCrypto::checksumOf(const QString& text) {
  return kit::sha256Hex(text.toUtf8());
}

namespace {

QString utf8Payload(const QByteArray& plain) {
  // By default the decoder drops a leading byte order mark; this flag keeps it, so the text still
  // matches the checksum taken before sealing.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8(plain);
  if (utf8.hasError()) throw SyncPayloadError(QStringLiteral("Damaged sync payload or wrong key: not UTF-8"));
  return text;
}

}  // namespace

QString SyncPayloadCrypto::openText(const QByteArray& key, const QString& stored) {
  const std::optional<AesCtrTextCipher::Sealed> sealed = AesCtrTextCipher::partsOf(stored);
  if (!sealed) throw SyncPayloadError(QStringLiteral("Not a protected payload"));
  return utf8Payload(open(key, sealed->iv, sealed->cipher));
}

QCoro::Task<QString> SyncPayloadCrypto::encrypt(QString plain) {
  const QByteArray key = co_await m_key.get();
  co_return sealText(key, plain);
}

QCoro::Task<QString> SyncPayloadCrypto::decrypt(QString stored) {
  const std::optional<AesCtrTextCipher::Sealed> sealed = AesCtrTextCipher::partsOf(stored);
  // Unprotected text returns before the key is asked for, so reading it does not depend on the
  // secure store.
  if (!sealed) co_return stored;
  const QByteArray key = co_await m_key.get();
  co_return utf8Payload(open(key, sealed->iv, sealed->cipher));
}
