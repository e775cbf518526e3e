#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <concepts>
#include <memory>

namespace kit {

// SHA-256 fed piece by piece (a file read in chunks); OpenSSL's EVP digest underneath.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void addData(QByteArrayView bytes);
  // The digest of everything added so far, as 64 lower-case hexadecimal digits; the hasher starts afresh.
  QString hexResult();

 private:
  struct Context;
  std::unique_ptr<Context> m_context;
};

// SHA-256 as 64 lower-case hexadecimal digits.
QString sha256Hex(QByteArrayView bytes);
// Of a file's bytes, read in pieces so that memory stays flat whatever its size. Throws std::runtime_error
// with the reason when the file cannot be opened or read to its end.
QString sha256HexOfFile(const QString& path);
QString sha256OfCompactJson(const nlohmann::ordered_json& json);
// Of the compact JSON text (kit::compactJson), so equal values in equal member order give equal digests.
// A template so that bytes and texts never convert to JSON on the way.
template <class Json>
requires std::same_as<Json, nlohmann::ordered_json> QString sha256Hex(const Json& json) {
  return sha256OfCompactJson(json);
}

}  // namespace kit
