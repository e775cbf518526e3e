#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json_fwd.hpp>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kit {

using OrderedJson = nlohmann::ordered_json;

// A value with no JSON form (bytes, a date, NaN, text that is not UTF-8, ...).
class JsonError : public std::runtime_error {
 public:
  explicit JsonError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A JSON object in memory that keeps its members in insertion order (QVariantMap sorts them). Storable in a
// QVariant; toOrderedJson writes its members in this order.
class OrderedMap {
 public:
  using Entry = std::pair<QString, QVariant>;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries);

  // Replaces the value of an existing key in place; a new key goes to the end.
  void insert(const QString& key, const QVariant& value);
  bool remove(const QString& key);
  bool contains(const QString& key) const { return indexOf(key) >= 0; }
  QVariant value(const QString& key, const QVariant& defaultValue = {}) const;
  QStringList keys() const;
  qsizetype size() const { return m_entries.size(); }
  bool isEmpty() const { return m_entries.isEmpty(); }
  const QList<Entry>& entries() const { return m_entries; }
  QList<Entry>::const_iterator begin() const { return m_entries.begin(); }
  QList<Entry>::const_iterator end() const { return m_entries.end(); }
  // The same members without their order.
  QVariantMap toMap() const;

  bool operator==(const OrderedMap& other) const { return m_entries == other.m_entries; }

 private:
  qsizetype indexOf(const QString& key) const;
  QList<Entry> m_entries;
};

// QVariant -> JSON. Text -> string; bool; whole numbers (int, qint64, uint, quint64, ...) -> integer; double
// and float -> number with a fraction part (4.0 stays apart from 4); an invalid QVariant or
// QVariant::fromValue(nullptr) -> null; QVariantList, QStringList -> array; OrderedMap -> object in its
// order; QVariantMap, QVariantHash -> object with sorted keys; QJsonValue/Object/Array/Document by their
// content. Anything else throws JsonError.
OrderedJson toOrderedJson(const QVariant& value);

enum class JsonObjects { Map, Ordered };
// JSON -> QVariant: null -> QVariant::fromValue(nullptr) (valid, isNull() true; a missing key stays an
// invalid QVariant); integers -> qint64 (quint64 above its range); other numbers -> double; strings ->
// QString; arrays -> QVariantList; objects -> QVariantMap, or OrderedMap with JsonObjects::Ordered.
QVariant fromOrderedJson(const OrderedJson& json, JsonObjects objects = JsonObjects::Map);

// Compact UTF-8 text: no blanks, members in their order, text raw UTF-8 with only '"', '\' and control
// characters escaped (\b \t \n \f \r, others as lower-case \u00xx), doubles as shortestDouble writes
// them ("77.0", "0.1", "1e+21"). Throws JsonError for NaN, infinities, invalid UTF-8 and binary values.
QByteArray compactJson(const OrderedJson& json);

// Parses UTF-8 JSON text; nullopt when it is not exactly one valid JSON value.
std::optional<OrderedJson> parseJson(QByteArrayView utf8);

// QVariant <-> compact JSON text, for values kept as JSON text (toOrderedJson + compactJson and back).
QString encodeJson(const QVariant& value);
std::optional<QVariant> decodeJson(const QString& text, JsonObjects objects = JsonObjects::Map);

}  // namespace kit

Q_DECLARE_METATYPE(kit::OrderedMap)
