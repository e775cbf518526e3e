#include "core/sync/sync_payload_crypto.h"

#include "core/security/secure_settings_service.h"
#include "kit/digest.h"
#include "kit/crypto_library.h"

#include <QStringDecoder>

#include <exception>
#include <memory>

const kit::Provider<SyncPayloadCrypto> syncPayloadCryptoProvider{
    "syncPayloadCryptoProvider", [](kit::Ref& ref) {
      return std::make_shared<SyncPayloadCrypto>(ref.read(secureSettingsServiceProvider));
    }};

namespace {

constexpr int kBlock = 16;

// Counter mode is its own inverse: the same keystream is laid over the bytes both ways.
QByteArray aes256Ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& in) {
  if (key.size() != SyncPayloadCrypto::kKeyBytes)
    throw SyncPayloadError(QStringLiteral("The sync queue key has the wrong length"));
  if (iv.size() != SyncPayloadCrypto::kIvBytes)
    throw SyncPayloadError(QStringLiteral("The payload IV has the wrong length"));
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&::EVP_CIPHER_CTX_free)> ctx(kit::libcrypto().EVP_CIPHER_CTX_new(),
                                                                        kit::libcrypto().EVP_CIPHER_CTX_free);
  QByteArray out(in.size(), Qt::Uninitialized);
  int written = 0;
  int tail = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
  if (!ctx ||
      kit::libcrypto().EVP_EncryptInit_ex2(ctx.get(), kit::libcrypto().EVP_aes_256_ctr(), k, v, nullptr) !=
          1 ||
      kit::libcrypto().EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                         reinterpret_cast<const unsigned char*>(in.constData()),
                                         static_cast<int>(in.size())) != 1 ||
      kit::libcrypto().EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                                           &tail) != 1) {
    throw SyncPayloadError(QStringLiteral("The AES-256-CTR cipher failed"));
  }
  out.resize(written + tail);
  return out;
}

QByteArray strictBase64(QByteArrayView text) {
  auto decoded = QByteArray::fromBase64Encoding(
      text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw SyncPayloadError(QStringLiteral("Damaged sync payload: not Base64"));
  return *decoded;
}

QString keyText(const QByteArray& key) {
  return QString::fromLatin1(key.toBase64());
}

QByteArray keyFromText(const QString& text) {
  auto decoded = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() != SyncPayloadCrypto::kKeyBytes) {
    throw SyncPayloadError(QStringLiteral("The stored sync queue key is damaged"));
  }
  return *decoded;
}

QString describeStoreError(const QString& error) {
  return error.isEmpty() ? QStringLiteral("unknown error") : error;
}

}  // namespace

QByteArray SyncPayloadCrypto::seal(const QByteArray& key, const QByteArray& iv, const QByteArray& plain) {
  const int pad = kBlock - static_cast<int>(plain.size() % kBlock);
  QByteArray padded = plain;
  padded.append(pad, static_cast<char>(pad));
  return aes256Ctr(key, iv, padded);
}

QByteArray SyncPayloadCrypto::open(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher) {
  if (cipher.isEmpty() || cipher.size() % kBlock != 0) {
    throw SyncPayloadError(QStringLiteral("Damaged sync payload: the cipher text is not whole blocks"));
  }
  QByteArray plain = aes256Ctr(key, iv, cipher);
  const int pad = static_cast<unsigned char>(plain.back());
  bool valid = pad >= 1 && pad <= kBlock;
  for (int i = 1; valid && i <= pad; ++i) valid = static_cast<unsigned char>(plain[plain.size() - i]) == pad;
  if (!valid) throw SyncPayloadError(QStringLiteral("Damaged sync payload or wrong key: bad padding"));
  plain.chop(pad);
  return plain;
}

QString SyncPayloadCrypto::checksumOf(const QString& text) {
  return kit::sha256Hex(text.toUtf8());
}

QString SyncPayloadCrypto::sealText(const QByteArray& key, const QString& plain) {
  QByteArray iv(kIvBytes, Qt::Uninitialized);
  if (kit::libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvBytes) != 1) {
    throw SyncPayloadError(QStringLiteral("No secure random bytes for the payload IV"));
  }
  const QByteArray cipher = seal(key, iv, plain.toUtf8());
  return QString::fromLatin1(iv.toBase64()) + QLatin1Char(':') + QString::fromLatin1(cipher.toBase64());
}

namespace {

struct SealedParts {
  QByteArray iv;
  QByteArray cipher;
};

SealedParts sealedParts(const QStringList& parts) {
  SealedParts sealed{strictBase64(parts[0].toLatin1()), strictBase64(parts[1].toLatin1())};
  if (sealed.iv.size() != SyncPayloadCrypto::kIvBytes)
    throw SyncPayloadError(QStringLiteral("Damaged sync payload: the IV is not 16 bytes"));
  return sealed;
}

QString utf8Payload(const QByteArray& plain) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8(plain);
  if (utf8.hasError()) throw SyncPayloadError(QStringLiteral("Damaged sync payload or wrong key: not UTF-8"));
  return text;
}

}  // namespace

QString SyncPayloadCrypto::openText(const QByteArray& key, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char(':'));
  if (parts.size() != 2) throw SyncPayloadError(QStringLiteral("Not a protected payload"));
  const SealedParts sealed = sealedParts(parts);
  return utf8Payload(open(key, sealed.iv, sealed.cipher));
}

QCoro::Task<QString> SyncPayloadCrypto::encrypt(QString plain) {
  const QByteArray key = co_await _key();
  co_return sealText(key, plain);
}

QCoro::Task<QString> SyncPayloadCrypto::decrypt(QString stored) {
  const QStringList parts = stored.split(QLatin1Char(':'));
  if (parts.size() != 2) co_return stored;
  const SealedParts sealed = sealedParts(parts);
  const QByteArray key = co_await _key();
  co_return utf8Payload(open(key, sealed.iv, sealed.cipher));
}

QCoro::Task<QByteArray> SyncPayloadCrypto::_key() {
  const kit::SecureResult stored = co_await m_secure.readSecureChecked(QString::fromLatin1(kKeyName));
  if (stored.isOk() && !stored.value.isEmpty()) co_return keyFromText(stored.value);
  if (stored.status == kit::SecureResult::Status::Error) {
    throw SyncPayloadError(QStringLiteral("The sync queue key could not be read: ") +
                           describeStoreError(stored.error));
  }
  if (m_creation) {
    const kit::Future<QByteArray> running = *m_creation;
    co_return co_await running;
  }
  kit::Future<QByteArray> creation;
  m_creation = creation;
  std::exception_ptr failure;
  QByteArray key;
  try {
    key = co_await _createKey();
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
QCoro::Task<QByteArray> SyncPayloadCrypto::_createKey() {
  const QString name = QString::fromLatin1(kKeyName);
  const kit::SecureResult again = co_await m_secure.readSecureChecked(name);
  if (again.isOk() && !again.value.isEmpty()) co_return keyFromText(again.value);
  if (again.status == kit::SecureResult::Status::Error) {
    throw SyncPayloadError(QStringLiteral("The sync queue key could not be read: ") +
                           describeStoreError(again.error));
  }

  QByteArray key(kKeyBytes, Qt::Uninitialized);
  if (kit::libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1) {
    throw SyncPayloadError(QStringLiteral("No secure random bytes for the sync queue key"));
  }
  const QString text = keyText(key);
  const std::optional<QString> refused = co_await m_secure.writeSecureChecked(name, text);
  if (refused) {
    throw SyncPayloadError(QStringLiteral("The new sync queue key could not be stored: ") +
                           describeStoreError(*refused));
  }
  // A store that accepts a write it does not keep (a locked keyring) must not get payloads sealed
  // with a key that is lost on the next read.
  const kit::SecureResult back = co_await m_secure.readSecureChecked(name);
  if (!back.isOk() || back.value != text) {
    throw SyncPayloadError(QStringLiteral("The new sync queue key did not read back from the secure store"));
  }
  co_return key;
}
