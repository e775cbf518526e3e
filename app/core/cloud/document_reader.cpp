/*
 * Turns the loosely typed values of one stored document into Qt and standard types, and turns
 * texts back into stored values. Each typed read first looks the key up through `present`, then
 * checks the value's kind, and either converts it or throws through `typeError`. The reader keeps
 * only a reference to the map, so the map must outlive it.
 */
#include "core/cloud/document_reader.h"

#include <cmath>

const cloud::Value* DocumentReader::present(const QString& key) const {
  const cloud::Value* v = m_data.find(key);
  return (v && !v->isNull()) ? v : nullptr;
}

// Callers use the value straight after their check, so this must never return. The message is
// UTF-8, the encoding `watchLiveList` decodes when its `fill` throws.
void DocumentReader::typeError(const QString& key, const char* expected) {
  throw std::invalid_argument(
      QStringLiteral("field \"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

std::optional<QString> DocumentReader::text(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  if (!v->isString()) typeError(key, "a text");
  return v->toString();
}

std::optional<bool> DocumentReader::boolean(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  if (v->type() != cloud::Value::Type::Boolean) typeError(key, "a yes/no value");
  return v->toBool();
}

std::optional<qint64> DocumentReader::integer(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  if (v->type() == cloud::Value::Type::Integer) return v->toInt();
  if (v->type() == cloud::Value::Type::Double) {
    const double d = v->toDouble();
    // Infinity equals its own truncation, so the finite test is what keeps it from the cast. 4.0
    // gives 4, while 4.5 falls through to the type error.
    if (std::isfinite(d) && std::trunc(d) == d) return static_cast<qint64>(d);
  }
  typeError(key, "a whole number");
}

std::optional<qint64> DocumentReader::strictInteger(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  if (v->type() != cloud::Value::Type::Integer) typeError(key, "an integer");
  return v->toInt();
}

std::optional<double> DocumentReader::number(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  if (!v->isNumber()) typeError(key, "a number");
  return v->toDouble();
}

QStringList DocumentReader::textList(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return {};
  if (!v->isArray()) typeError(key, "a list of texts");
  QStringList out;
  for (const cloud::Value& item : v->toArray()) {
    // A null item fails the whole list, unlike a null field, which reads as empty.
    if (!item.isString()) typeError(key, "a list of texts");
    out << item.toString();
  }
  return out;
}

std::optional<cloud::Timestamp> DocumentReader::timestamp(const QString& key) const {
  const cloud::Value* v = present(key);
  if (!v) return std::nullopt;
  const auto ts = v->toTimestamp();
  if (!ts) typeError(key, "a timestamp");
  return ts;
}

std::optional<QDateTime> DocumentReader::dateTime(const QString& key) const {
  const std::optional<cloud::Timestamp> ts = timestamp(key);
  if (!ts) return std::nullopt;
  return ts->toDateTime().toLocalTime();
}

cloud::Array textArray(const QStringList& texts) {
  cloud::Array out;
  out.reserve(texts.size());
  for (const QString& t : texts) out.emplace_back(t);
  return out;
}

// An empty text stays a text and reads back as one, not as "not set".
cloud::Value nullableText(const std::optional<QString>& text) { return text ? cloud::Value(*text) : cloud::Value(); }
