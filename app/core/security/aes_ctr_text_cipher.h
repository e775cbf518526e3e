#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// A key that cannot be read, made or kept, or a sealed value that cannot be opened. The text names what
// went wrong and never holds a key or a value.
class CipherError : public std::runtime_error {
 public:
  explicit CipherError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The one cipher of the values this installation keeps enciphered (queued payloads, cached lists, vault
// entries): AES-256 in counter mode, the counter the whole 128-bit block counting up big-endian from a
// fresh 16-byte IV, over the bytes padded by PKCS#7. Its stored text form is Base64(IV) ":" Base64(cipher
// text), which other clients read too.
class AesCtrTextCipher {
 public:
  static constexpr int kKeyBytes = 32;
  static constexpr int kIvBytes = 16;

  struct Sealed {
    QByteArray iv;
    QByteArray cipher;
  };

  // `plain` padded by PKCS#7 (1 to 16 bytes, always at least one), then enciphered.
  static QByteArray seal(const QByteArray& key, const QByteArray& iv, const QByteArray& plain);
  // The reverse; throws CipherError for wrong sizes or a padding that is not PKCS#7.
  static QByteArray open(const QByteArray& key, const QByteArray& iv, const QByteArray& cipher);
  // The stored form of the UTF-8 bytes of `plain` under `key`, from a fresh random IV.
  static QString sealText(const QByteArray& key, const QString& plain);
  // The two parts of a stored form; none when the text does not split into exactly two at ":". Throws
  // CipherError when a part is not Base64 or the IV is not 16 bytes.
  static std::optional<Sealed> partsOf(const QString& stored);

  // A key as the secure store keeps it: standard Base64 of its 32 bytes.
  static QString keyText(const QByteArray& key) { return QString::fromLatin1(key.toBase64()); }
  // Throws CipherError (naming `what`) for a text that is not Base64 of 32 bytes.
  static QByteArray keyFromText(const QString& text, const QString& what);
  // `count` bytes of the secure random source; throws CipherError (naming `what`) without them.
  static QByteArray randomBytes(int count, const QString& what);
};
