/*
 * Reads single fields of a stored map with a strict type check. Each reader first asks present(),
 * which treats an absent key and a stored null alike, and then either converts the value or ends
 * in wrongType. textArray goes the other way and turns texts into an array for writing.
 */
#include "core/admin/domain/document_fields.h"

#include <stdexcept>

namespace document_fields {

namespace {

// Being noreturn, it lets the readers use the value straight after the check without a further
// return.
[[noreturn]] void wrongType(const QString& key) {
  throw std::runtime_error(("field " + key + " has the wrong type").toStdString());
}

// The result points into the map, so it must not be used after the map changes or goes away.
const cloud::Value* present(const cloud::Map& d, const QString& key) {
  const cloud::Value* v = d.find(key);
  return v && !v->isNull() ? v : nullptr;
}

}  // namespace

std::optional<QString> optionalText(const cloud::Map& d, const QString& key) {
  const cloud::Value* v = present(d, key);
  if (!v) return std::nullopt;
  if (!v->isString()) wrongType(key);
  return v->toString();
}

QStringList textList(const cloud::Map& d, const QString& key) {
  const cloud::Value* v = present(d, key);
  if (!v) return {};
  if (!v->isArray()) wrongType(key);
  QStringList out;
  for (const cloud::Value& item : v->toArray()) {
    // One wrong element fails the whole list: ["a", 1] throws and does not yield just "a".
    if (!item.isString()) wrongType(key);
    out << item.toString();
  }
  return out;
}

std::optional<cloud::Timestamp> optionalTimestamp(const cloud::Map& d, const QString& key) {
  const cloud::Value* v = present(d, key);
  if (!v) return std::nullopt;
  const auto ts = v->toTimestamp();
  if (!ts) wrongType(key);
  return ts;
}

std::optional<bool> optionalBool(const cloud::Map& d, const QString& key) {
  const cloud::Value* v = present(d, key);
  if (!v) return std::nullopt;
  if (v->type() != cloud::Value::Type::Boolean) wrongType(key);
  return v->toBool();
}

cloud::Array textArray(const QStringList& texts) {
  cloud::Array out;
  out.reserve(texts.size());
  for (const QString& t : texts) out.emplace_back(t);
  return out;
}

}  // namespace document_fields
