/*
 * Enciphers and deciphers short values with AES-256 in counter mode through libcrypto and converts
 * them to and from their stored text. sealText draws an IV, pads and enciphers through seal, and
 * joins both parts as Base64. Reading goes the other way in two steps: partsOf splits and checks
 * the text, then open deciphers it with the key and strips the padding. Failures are thrown as
 * CipherError, except that text of another shape makes partsOf answer none.
 */
#include "core/security/aes_ctr_text_cipher.h"

#include "kit/crypto_library.h"

#include <QStringList>

#include <memory>

namespace {

constexpr int kCipherBlock = 16;

// Counter mode is its own inverse: the same keystream is laid over the bytes both ways.
QByteArray aes256Ctr(const QByteArray& key, const QByteArray& iv, const QByteArray& in) {
  if (key.size() != AesCtrTextCipher::kKeyBytes) throw CipherError(QStringLiteral("The cipher key has the wrong length"));
  if (iv.size() != AesCtrTextCipher::kIvBytes) throw CipherError(QStringLiteral("The cipher IV has the wrong length"));
  // The smart pointer frees the context on the throwing path too.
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
    throw CipherError(QStringLiteral("The AES-256-CTR cipher failed"));
  }
  out.resize(written + tail);
  return out;
}

QByteArray strictBase64(QByteArrayView text) {
  // Without the abort flag Qt skips invalid characters and decodes the rest, so damaged text would
  // pass as different bytes.
  auto decoded = QByteArray::fromBase64Encoding(
      text.toByteArray(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw CipherError(QStringLiteral("Damaged cipher text: not Base64"));
  return *decoded;
}

}  // namespace

QByteArray AesCtrTextCipher::seal(const QByteArray& key, const QByteArray& iv, const QByteArray& plain) {
  // 5 bytes get 11 bytes of value 11; 16 bytes get a full block of 16 more, so open can always
  // read the pad length from the last byte.
  const int pad = kCipherBlock - static_cast<int>(plain.size() % kCipherBlock);
  QByteArray padded = plain;
  padded.append(pad, static_cast<char>(pad));
  return aes256Ctr(key, iv, padded);
}

QByteArray AesCtrTextCipher::open(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher) {
  // Padding makes even an empty text one whole block, so an empty input is damage. The check also
  // ensures that back() below has a byte to read.
  if (cipher.isEmpty() || cipher.size() % kCipherBlock != 0) {
    throw CipherError(QStringLiteral("Damaged cipher text: not whole blocks"));
  }
  QByteArray plain = aes256Ctr(key, iv, cipher);
  const int pad = static_cast<unsigned char>(plain.back());
  bool valid = pad >= 1 && pad <= kCipherBlock;
  // The pad length was limited to 1 to 16 first, and at least 16 bytes are present, so the index
  // stays in range.
  for (int i = 1; valid && i <= pad; ++i) valid = static_cast<unsigned char>(plain[plain.size() - i]) == pad;
  if (!valid) throw CipherError(QStringLiteral("Damaged cipher text or wrong key: bad padding"));
  plain.chop(pad);
  return plain;
}

QString AesCtrTextCipher::sealText(const QByteArray& key, const QString& plain) {
  // A repeated IV under one key would repeat the keystream, hence a new one for each value.
  const QByteArray iv = randomBytes(kIvBytes, QStringLiteral("the cipher IV"));
  const QByteArray cipher = seal(key, iv, plain.toUtf8());
  return QString::fromLatin1(iv.toBase64()) + QLatin1Char(':') + QString::fromLatin1(cipher.toBase64());
}

std::optional<AesCtrTextCipher::Sealed> AesCtrTextCipher::partsOf(const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char(':'));
  // ":" is not a Base64 character, so a stored form splits into exactly two parts.
  if (parts.size() != 2) return std::nullopt;
  Sealed sealed{strictBase64(parts[0].toLatin1()), strictBase64(parts[1].toLatin1())};
  if (sealed.iv.size() != kIvBytes) throw CipherError(QStringLiteral("Damaged cipher text: the IV is not 16 bytes"));
  return sealed;
}

QByteArray AesCtrTextCipher::keyFromText(const QString& text, const QString& what) {
  auto decoded = QByteArray::fromBase64Encoding(
      text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  // Checking the length here reports a damaged key by its name, before any cipher call.
  if (!decoded || decoded.decoded.size() != kKeyBytes) {
    throw CipherError(QStringLiteral("The stored %1 is damaged").arg(what));
  }
  return *decoded;
}

QByteArray AesCtrTextCipher::randomBytes(int count, const QString& what) {
  QByteArray bytes(count, Qt::Uninitialized);
  if (kit::libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
    throw CipherError(QStringLiteral("No secure random bytes for %1").arg(what));
  }
  return bytes;
}
