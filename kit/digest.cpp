/*
 * Computes SHA-256 digests through the OpenSSL functions reached by libcrypto(). A hasher can take
 * data as soon as it is constructed, and hexResult() both finishes the digest and readies the
 * context for the next one. The functions for bytes, files and JSON all run through that class,
 * and a call that OpenSSL refuses ends in std::runtime_error.
 */
#include "kit/digest.h"

#include "kit/json.h"
#include "kit/crypto_library.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kit {

struct Sha256::Context {
  struct Free {
    void operator()(EVP_MD_CTX* ctx) const { libcrypto().EVP_MD_CTX_free(ctx); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx{libcrypto().EVP_MD_CTX_new()};

  void init() {
    // EVP_MD_CTX_new() gives null when it fails, so the pointer is tested before OpenSSL gets it.
    if (!ctx || libcrypto().EVP_DigestInit_ex(ctx.get(), libcrypto().EVP_sha256(), nullptr) != 1) {
      throw std::runtime_error("SHA-256 is not available");
    }
  }
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {
  m_context->init();
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView bytes) {
  if (libcrypto().EVP_DigestUpdate(m_context->ctx.get(), bytes.data(), static_cast<size_t>(bytes.size())) !=
      1) {
    throw std::runtime_error("SHA-256 update failed");
  }
}

QString Sha256::hexResult() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (libcrypto().EVP_DigestFinal_ex(m_context->ctx.get(), digest, &length) != 1) {
    throw std::runtime_error("SHA-256 final failed");
  }
  // A finished context takes no more data until it is initialised again.
  m_context->init();
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

QString sha256Hex(QByteArrayView bytes) {
  Sha256 hasher;
  hasher.addData(bytes);
  return hasher.hexResult();
}

QString sha256HexOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(("cannot open " + path + ": " + file.errorString()).toStdString());
  }
  Sha256 hasher;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 n = file.read(buffer.data(), buffer.size());
    // Tested before the end of file, so a failed read never passes for the digest of a shorter
    // file.
    if (n < 0) throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    if (n == 0) break;
    hasher.addData(QByteArrayView(buffer.constData(), n));
  }
  return hasher.hexResult();
}

QString sha256OfCompactJson(const nlohmann::ordered_json& json) {
  return sha256Hex(compactJson(json));
}

}  // namespace kit
