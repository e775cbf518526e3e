/*
 * Supplies random bytes, random passwords, digests and URL-safe Base64, and turns a password into
 * a self-describing text that can be checked later. hashPassword() puts the iteration count, salt
 * and hash into one string; verifyPassword() reads them back, derives the hash again and compares
 * the two. Apart from sha256() and Base64, which Qt does, the cryptography goes through
 * kit::libcrypto().
 */
#include "cloud/crypto_util.h"

#include "kit/crypto_library.h"

#include <QCryptographicHash>
#include <QStringList>

#include <stdexcept>

namespace cloud::crypto {

QByteArray randomBytes(int n) {
  QByteArray out(n, Qt::Uninitialized);
  if (kit::libcrypto().RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
    throw std::runtime_error("no random bytes");
  return out;
}

QString randomPassword(int length) {
  static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  // sizeof counts the closing NUL, so size is 57. 256 % 57 is 28, so bytes 0 to 227 are used, four
  // for each character, and 228 to 255 are dropped.
  const int size = static_cast<int>(sizeof(kAlphabet)) - 1;
  QString out;
  // Dropped bytes can leave a round short, so rounds repeat until the length is reached.
  while (out.size() < length) {
    for (unsigned char b : randomBytes(length)) {
      // Rejection sampling keeps every character equally likely.
      if (b < 256 - 256 % size && out.size() < length) out += QLatin1Char(kAlphabet[b % size]);
    }
  }
  return out;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  QByteArray out(length, Qt::Uninitialized);
  if (kit::libcrypto().PKCS5_PBKDF2_HMAC(
          password.constData(), static_cast<int>(password.size()),
          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()), iterations,
          kit::libcrypto().EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  kit::libcrypto().HMAC(kit::libcrypto().EVP_sha256(), key.constData(), static_cast<int>(key.size()),
                        reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<size_t>(data.size()), md, &len);
  // The buffer fits the largest digest; len cuts the result to the 32 bytes of SHA-256.
  return QByteArray(reinterpret_cast<const char*>(md), static_cast<int>(len));
}

QByteArray sha256(const QByteArray& data) {
  return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray base64Url(const QByteArray& data) {
  return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray fromBase64Url(const QByteArray& text) {
  return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool equalSecrets(const QByteArray& a, const QByteArray& b) {
  // CRYPTO_memcmp reads the same count from both sides, so the lengths must match first.
  return a.size() == b.size() &&
         kit::libcrypto().CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

QString hashPassword(const QString& password, int iterations) {
  // A fresh salt gives equal passwords different stored texts.
  const QByteArray salt = randomBytes(16);
  const QByteArray hash = pbkdf2Sha256(password.toUtf8(), salt, iterations);
  // '$' is not in the Base64 alphabet, so splitting on it yields exactly four parts.
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& stored) {
  const QStringList parts = stored.split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
  // The stored count and hash length drive the derivation, so texts made with another iteration
  // setting still verify.
  return equalSecrets(pbkdf2Sha256(password.toUtf8(), salt, iterations, static_cast<int>(expected.size())),
                      expected);
}

}  // namespace cloud::crypto
