#include "kit/json.h"

#include "kit/format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace kit {

OrderedMap::OrderedMap(std::initializer_list<Entry> entries) {
  for (const auto& [key, value] : entries) insert(key, value);
}

qsizetype OrderedMap::indexOf(const QString& key) const {
  for (qsizetype i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].first == key) return i;
  }
  return -1;
}

void OrderedMap::insert(const QString& key, const QVariant& value) {
  const qsizetype i = indexOf(key);
  if (i >= 0) {
    m_entries[i].second = value;
  } else {
    m_entries.append({key, value});
  }
}

bool OrderedMap::remove(const QString& key) {
  const qsizetype i = indexOf(key);
  if (i < 0) return false;
  m_entries.removeAt(i);
  return true;
}

QVariant OrderedMap::value(const QString& key, const QVariant& defaultValue) const {
  const qsizetype i = indexOf(key);
  return i >= 0 ? m_entries[i].second : defaultValue;
}

QStringList OrderedMap::keys() const {
  QStringList out;
  out.reserve(m_entries.size());
  for (const auto& e : m_entries) out.append(e.first);
  return out;
}

QVariantMap OrderedMap::toMap() const {
  QVariantMap out;
  for (const auto& e : m_entries) out.insert(e.first, e.second);
  return out;
}

namespace {

std::string utf8(const QString& text) {
  return text.toStdString();
}

}  // namespace

OrderedJson toOrderedJson(const QVariant& value) {
  const int type = value.typeId();
  switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong: return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const quint64 u = value.toULongLong();
      if (u <= static_cast<quint64>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(u);
      }
      return static_cast<std::uint64_t>(u);
    }
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QString: return utf8(value.toString());
    case QMetaType::QStringList: {
      OrderedJson array = OrderedJson::array();
      for (const QString& s : value.toStringList()) array.push_back(utf8(s));
      return array;
    }
    case QMetaType::QVariantList: {
      OrderedJson array = OrderedJson::array();
      for (const QVariant& v : value.toList()) array.push_back(toOrderedJson(v));
      return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
      // A hash has no order of its own: sort it as a map so that the text is the same on every run.
      const QVariantMap map = type == QMetaType::QVariantMap ? value.toMap() : [&value] {
        QVariantMap m;
        const QVariantHash h = value.toHash();
        for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), it.value());
        return m;
      }();
      OrderedJson object = OrderedJson::object();
      for (auto it = map.begin(); it != map.end(); ++it) object[utf8(it.key())] = toOrderedJson(it.value());
      return object;
    }
    case QMetaType::QJsonValue: return toOrderedJson(value.toJsonValue().toVariant());
    case QMetaType::QJsonObject: return toOrderedJson(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray: return toOrderedJson(value.toJsonArray().toVariantList());
    case QMetaType::QJsonDocument: return toOrderedJson(value.toJsonDocument().toVariant());
    default: break;
  }
  if (type == qMetaTypeId<OrderedMap>()) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, v] : value.value<OrderedMap>()) object[utf8(key)] = toOrderedJson(v);
    return object;
  }
  throw JsonError(QStringLiteral("A %1 has no JSON form").arg(QString::fromLatin1(value.typeName())));
}

QVariant fromOrderedJson(const OrderedJson& json, JsonObjects objects) {
  switch (json.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded: return QVariant::fromValue(nullptr);
    case OrderedJson::value_t::boolean: return json.get<bool>();
    case OrderedJson::value_t::number_integer: return QVariant::fromValue(qint64(json.get<std::int64_t>()));
    case OrderedJson::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return QVariant::fromValue(qint64(u));
      return QVariant::fromValue(quint64(u));
    }
    case OrderedJson::value_t::number_float: return json.get<double>();
    case OrderedJson::value_t::string: return QString::fromStdString(json.get_ref<const std::string&>());
    case OrderedJson::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(json.size()));
      for (const auto& element : json) list.append(fromOrderedJson(element, objects));
      return list;
    }
    case OrderedJson::value_t::object: {
      if (objects == JsonObjects::Ordered) {
        OrderedMap map;
        for (const auto& [key, v] : json.items())
          map.insert(QString::fromStdString(key), fromOrderedJson(v, objects));
        return QVariant::fromValue(map);
      }
      QVariantMap map;
      for (const auto& [key, v] : json.items())
        map.insert(QString::fromStdString(key), fromOrderedJson(v, objects));
      return map;
    }
    case OrderedJson::value_t::binary: break;
  }
  throw JsonError(QStringLiteral("Binary JSON values have no QVariant form"));
}

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed (overlong forms, surrogates and
// values beyond U+10FFFF included).
size_t utf8SequenceLength(const std::string& s, size_t i) {
  const auto b = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const size_t left = s.size() - i;
  const auto cont = [&](size_t k) { return (b(i + k) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

void writeString(QByteArray& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          const size_t n = utf8SequenceLength(s, i);
          if (n == 0) throw JsonError(QStringLiteral("JSON text is not valid UTF-8"));
          out.append(s.data() + i, static_cast<qsizetype>(n));
          i += n;
          continue;
        }
    }
    ++i;
  }
  out += '"';
}

void writeValue(QByteArray& out, const OrderedJson& json) {
  switch (json.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded: out += "null"; return;
    case OrderedJson::value_t::boolean: out += json.get<bool>() ? "true" : "false"; return;
    case OrderedJson::value_t::number_integer:
      out += QByteArray::number(qint64(json.get<std::int64_t>()));
      return;
    case OrderedJson::value_t::number_unsigned:
      out += QByteArray::number(quint64(json.get<std::uint64_t>()));
      return;
    case OrderedJson::value_t::number_float: {
      const double d = json.get<double>();
      if (!std::isfinite(d)) throw JsonError(QStringLiteral("NaN and infinity have no JSON form"));
      out += shortestDouble(d).toLatin1();
      return;
    }
    case OrderedJson::value_t::string: writeString(out, json.get_ref<const std::string&>()); return;
    case OrderedJson::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : json) {
        if (!first) out += ',';
        first = false;
        writeValue(out, element);
      }
      out += ']';
      return;
    }
    case OrderedJson::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, v] : json.items()) {
        if (!first) out += ',';
        first = false;
        writeString(out, key);
        out += ':';
        writeValue(out, v);
      }
      out += '}';
      return;
    }
    case OrderedJson::value_t::binary: break;
  }
  throw JsonError(QStringLiteral("Binary JSON values have no text form"));
}

}  // namespace

QByteArray compactJson(const OrderedJson& json) {
  QByteArray out;
  writeValue(out, json);
  return out;
}

std::optional<OrderedJson> parseJson(QByteArrayView utf8) {
  OrderedJson json = OrderedJson::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

QString encodeJson(const QVariant& value) {
  return QString::fromUtf8(compactJson(toOrderedJson(value)));
}

std::optional<QVariant> decodeJson(const QString& text, JsonObjects objects) {
  const QByteArray bytes = text.toUtf8();
  const auto json = parseJson(bytes);
  if (!json) return std::nullopt;
  return fromOrderedJson(*json, objects);
}

}  // namespace kit
