/*
 * Converts document values to and from three JSON forms by recursing over the value's type in one
 * direction and over the JSON in the other. The stored and REST forms have an encoder and a
 * decoder that must agree on tag or type names, so a change to one side needs the same change on
 * the other. The plain form drops type information, and its decoder does not restore it.
 * Placeholder values have no JSON form and are refused by the three encoders. JSON library errors
 * in the stored and REST decoders become CloudExceptions, while helpers that never return finish
 * the failing paths.
 */
#include "cloud/value_codec.h"

#include "cloud/cloud_exception.h"
#include "kit/json.h"

#include <cmath>
#include <limits>

namespace cloud::codec {

namespace {

std::string utf8(const QString& s) {
  return s.toStdString();
}
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

[[noreturn]] void damaged(const QString& what) {
  throw CloudException(QStringLiteral("data-loss"),
                       QStringLiteral("A stored document is damaged: %1").arg(what));
}

// Types that JSON has no form for become an object with a single "$" member, and the rest map
// straight to JSON. storedToValue relies on that single member to recognise a tag.
Json storedValue(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return v.toBool();
    case Value::Type::Integer: return v.toInt();
    case Value::Type::Double: {
      const double d = v.toDouble();
      // JSON has no literal for NaN or the infinities, so they travel as text under their own tag.
      if (std::isnan(d)) return Json{{"$d", "NaN"}};
      if (std::isinf(d)) return Json{{"$d", d > 0 ? "Infinity" : "-Infinity"}};
      return d;
    }
    case Value::Type::Timestamp: return Json{{"$ts", v.toTimestamp()->micros}};
    case Value::Type::String: return utf8(v.toString());
    case Value::Type::Bytes: return Json{{"$b", v.toBytes().toBase64().toStdString()}};
    case Value::Type::Reference: return Json{{"$ref", utf8(v.toReference()->path)}};
    // Latitude comes first; storedToValue reads the pair by position, not by name.
    case Value::Type::GeoPoint: return Json{{"$geo", {v.toGeoPoint()->latitude, v.toGeoPoint()->longitude}}};
    case Value::Type::Array: {
      Json a = Json::array();
      for (const Value& item : v.toArray()) a.push_back(storedValue(item));
      return a;
    }
    case Value::Type::Map: {
      Json o = Json::object();
      for (const auto& [k, item] : v.toMap()) {
        // A user's key "$ts" is written as "$$ts", so a map {"$ts": 5} does not come back as a
        // timestamp. A key "$$x" becomes "$$$x", and removing one "$" restores it.
        o[utf8(k.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + k : k)] = storedValue(item);
      }
      return o;
    }
    case Value::Type::Sentinel: break;
  }
  // A placeholder nested in an array or map also ends here through the recursion, so no partly
  // encoded document is returned.
  throwInvalid(QStringLiteral("FieldValue placeholders cannot be stored"));
}

Value storedToValue(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<qint64>());
    // The parser reports non-negative integers as unsigned, so an ordinary 42 takes this branch
    // and negative numbers take the one above. Anything over 9223372036854775807 cannot fit qint64
    // and is refused rather than wrapped.
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        damaged(QStringLiteral("integer out of range"));
      return Value(static_cast<qint64>(u));
    }
    case Json::value_t::number_float: return Value(j.get<double>());
    case Json::value_t::string: return Value(qs(j.get<std::string>()));
    case Json::value_t::array: {
      Array a;
      a.reserve(j.size());
      for (const Json& item : j) a.push_back(storedToValue(item));
      return Value(std::move(a));
    }
    case Json::value_t::object: {
      // Tags are written alone in their object, so an object with two or more members is an
      // ordinary map. A tag whose payload has the wrong JSON type makes get or at throw, which
      // decodeStored reports as damage.
      if (j.size() == 1) {
        const auto it = j.begin();
        const std::string& key = it.key();
        if (key == "$ts") return Value(Timestamp{it.value().get<qint64>()});
        if (key == "$b")
          return Value(QByteArray::fromBase64(QByteArray::fromStdString(it.value().get<std::string>())));
        if (key == "$ref") return Value(Reference{qs(it.value().get<std::string>())});
        if (key == "$geo")
          return Value(GeoPoint{it.value().at(0).get<double>(), it.value().at(1).get<double>()});
        if (key == "$d") {
          const std::string s = it.value().get<std::string>();
          if (s == "NaN") return Value(std::numeric_limits<double>::quiet_NaN());
          return Value(s == "Infinity" ? std::numeric_limits<double>::infinity()
                                       : -std::numeric_limits<double>::infinity());
        }
      }
      Map m;
      for (auto it = j.begin(); it != j.end(); ++it) {
        QString key = qs(it.key());
        // Undoes the escape from storedValue: "$$ts" becomes "$ts". A key with a single "$" was
        // not escaped and is kept as it is.
        if (key.startsWith(QLatin1String("$$"))) key.remove(0, 1);
        m.insert(key, storedToValue(it.value()));
      }
      return Value(std::move(m));
    }
    default: damaged(QStringLiteral("unknown value"));
  }
}

QString restName(const QString& path, const QString& root) {
  return root + QLatin1Char('/') + path;
}

[[noreturn]] void badShape(const Json& v) {
  throw CloudException(
      QStringLiteral("internal"),
      QStringLiteral("The server sent a value of unknown shape: %1").arg(qs(v.dump()).left(200)));
}

}  // namespace

// Wrapping the fields in a Value sends the top level through the same key escaping as nested maps.
std::string encodeStored(const Map& fields) {
  return kit::compactJson(storedValue(Value(fields))).toStdString();
}

Map decodeStored(const std::string& text) {
  // Catches parse errors as well as type errors raised deep inside storedToValue. The
  // CloudException from damaged is not a Json::exception, so it passes through unchanged.
  try {
    const Json j = Json::parse(text);
    if (!j.is_object()) damaged(QStringLiteral("not an object"));
    return storedToValue(j).toMap();
  } catch (const Json::exception& e) {
    damaged(QString::fromUtf8(e.what()));
  }
}

Json toRest(const Value& v, const QString& root) {
  switch (v.type()) {
    case Value::Type::Null: return Json{{"nullValue", nullptr}};
    case Value::Type::Boolean: return Json{{"booleanValue", v.toBool()}};
    // Text keeps all digits for readers that hold JSON numbers as doubles, where 9007199254740993
    // would round to 9007199254740992.
    case Value::Type::Integer: return Json{{"integerValue", std::to_string(v.toInt())}};
    case Value::Type::Double: {
      const double d = v.toDouble();
      if (std::isnan(d)) return Json{{"doubleValue", "NaN"}};
      if (std::isinf(d)) return Json{{"doubleValue", d > 0 ? "Infinity" : "-Infinity"}};
      return Json{{"doubleValue", d}};
    }
    case Value::Type::Timestamp: return Json{{"timestampValue", utf8(v.toTimestamp()->toString())}};
    case Value::Type::String: return Json{{"stringValue", utf8(v.toString())}};
    case Value::Type::Bytes: return Json{{"bytesValue", v.toBytes().toBase64().toStdString()}};
    case Value::Type::Reference: return Json{{"referenceValue", utf8(restName(v.toReference()->path, root))}};
    case Value::Type::GeoPoint:
      return Json{{"geoPointValue",
                   {{"latitude", v.toGeoPoint()->latitude}, {"longitude", v.toGeoPoint()->longitude}}}};
    case Value::Type::Array: {
      Json values = Json::array();
      for (const Value& item : v.toArray()) values.push_back(toRest(item, root));
      Json a = Json::object();
      // An empty array is sent as {"arrayValue": {}} without "values"; fromRest reads the missing
      // member as empty. Empty maps and "fields" work the same way.
      if (!values.empty()) a["values"] = values;
      return Json{{"arrayValue", a}};
    }
    case Value::Type::Map: {
      Json m = Json::object();
      if (!v.toMap().isEmpty()) m["fields"] = toRestFields(v.toMap(), root);
      return Json{{"mapValue", m}};
    }
    case Value::Type::Sentinel: break;
  }
  throwInvalid(QStringLiteral("FieldValue placeholders cannot be sent as values"));
}

// Keys go out unescaped, because each REST value names its own type and a "$" key cannot be
// mistaken for a tag.
Json toRestFields(const Map& fields, const QString& root) {
  Json o = Json::object();
  for (const auto& [k, v] : fields) o[utf8(k)] = toRest(v, root);
  return o;
}

// The first member's key selects the type, and further members are ignored. An empty object has no
// first member to read, so it is refused before begin() is used.
Value fromRest(const Json& v, const QString& root) {
  if (!v.is_object() || v.empty()) badShape(v);
  const auto it = v.begin();
  const std::string& kind = it.key();
  const Json& x = it.value();
  // Wrong payload types surface as Json::exception and become a shape error for this value. An
  // error from a nested value is already a CloudException, so it passes through and its message
  // shows the inner value.
  try {
    if (kind == "nullValue") return Value();
    if (kind == "booleanValue") return Value(x.get<bool>());
    if (kind == "integerValue") {
      // Sent as text; some servers send a number.
      if (x.is_number_integer()) return Value(x.get<qint64>());
      bool ok = false;
      // The conversion also fails on text beyond the qint64 range, such as "9223372036854775808",
      // so ok covers both bad digits and overflow.
      const qint64 n = qs(x.get<std::string>()).toLongLong(&ok);
      if (!ok) badShape(v);
      return Value(n);
    }
    if (kind == "doubleValue") {
      if (x.is_string()) {
        const std::string s = x.get<std::string>();
        if (s == "NaN") return Value(std::numeric_limits<double>::quiet_NaN());
        if (s == "Infinity") return Value(std::numeric_limits<double>::infinity());
        if (s == "-Infinity") return Value(-std::numeric_limits<double>::infinity());
        badShape(v);
      }
      // A whole number such as 3 is converted to 3.0, so the value stays a Double and does not
      // turn into an Integer.
      return Value(x.get<double>());
    }
    if (kind == "timestampValue") {
      const auto t = Timestamp::parse(qs(x.get<std::string>()));
      if (!t) badShape(v);
      return Value(*t);
    }
    if (kind == "stringValue") return Value(qs(x.get<std::string>()));
    if (kind == "bytesValue")
      return Value(QByteArray::fromBase64(QByteArray::fromStdString(x.get<std::string>())));
    if (kind == "referenceValue") {
      QString name = qs(x.get<std::string>());
      // The trailing slash makes the match end at a path boundary. With root "r/documents",
      // "r/documents/users/a" becomes "users/a", while "r/documents2/a" keeps its full name.
      const QString prefix = root + QLatin1Char('/');
      if (name.startsWith(prefix)) name = name.mid(prefix.size());
      return Value(Reference{name});
    }
    if (kind == "geoPointValue") {
      // A coordinate left out of the object reads as 0.
      return Value(GeoPoint{x.value("latitude", 0.0), x.value("longitude", 0.0)});
    }
    if (kind == "arrayValue") {
      Array a;
      if (x.contains("values")) {
        for (const Json& item : x.at("values")) a.push_back(fromRest(item, root));
      }
      return Value(std::move(a));
    }
    if (kind == "mapValue") {
      return Value(x.contains("fields") ? fromRestFields(x.at("fields"), root) : Map());
    }
  } catch (const Json::exception&) {
    badShape(v);
  }
  badShape(v);
}

Map fromRestFields(const Json& fields, const QString& root) {
  if (!fields.is_object()) badShape(fields);
  Map m;
  for (auto it = fields.begin(); it != fields.end(); ++it) m.insert(qs(it.key()), fromRest(it.value(), root));
  return m;
}

// One-way for several types: timestamps, bytes and references become bare strings, which fromPlain
// returns as String values.
Json toPlain(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return nullptr;
    case Value::Type::Boolean: return v.toBool();
    case Value::Type::Integer: return v.toInt();
    case Value::Type::Double: {
      const double d = v.toDouble();
      // Plain JSON has no tag to carry NaN or an infinity, so they become null.
      if (!std::isfinite(d)) return nullptr;
      return d;
    }
    case Value::Type::Timestamp: return utf8(v.toTimestamp()->toString());
    case Value::Type::String: return utf8(v.toString());
    case Value::Type::Bytes: return v.toBytes().toBase64().toStdString();
    case Value::Type::Reference: return utf8(v.toReference()->path);
    case Value::Type::GeoPoint:
      return Json{{"latitude", v.toGeoPoint()->latitude}, {"longitude", v.toGeoPoint()->longitude}};
    case Value::Type::Array: {
      Json a = Json::array();
      for (const Value& item : v.toArray()) a.push_back(toPlain(item));
      return a;
    }
    case Value::Type::Map: {
      Json o = Json::object();
      for (const auto& [k, item] : v.toMap()) o[utf8(k)] = toPlain(item);
      return o;
    }
    case Value::Type::Sentinel: break;
  }
  throwInvalid(QStringLiteral("FieldValue placeholders cannot be sent to a function"));
}

Value fromPlain(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value(j.get<bool>());
    case Json::value_t::number_integer: return Value(j.get<qint64>());
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Unlike the stored form, a number too large for qint64 is accepted as the nearest double:
      // 18446744073709551615 becomes 18446744073709551616.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return Value(static_cast<double>(u));
      return Value(static_cast<qint64>(u));
    }
    case Json::value_t::number_float: return Value(j.get<double>());
    case Json::value_t::string: return Value(qs(j.get<std::string>()));
    case Json::value_t::array: {
      Array a;
      for (const Json& item : j) a.push_back(fromPlain(item));
      return Value(std::move(a));
    }
    case Json::value_t::object: {
      Map m;
      for (auto it = j.begin(); it != j.end(); ++it) m.insert(qs(it.key()), fromPlain(it.value()));
      return Value(std::move(m));
    }
    default: return Value();
  }
}

std::optional<Json> parse(const QByteArray& text) {
  return kit::parseJson(text);
}

QByteArray dump(const Json& j) {
  return kit::compactJson(j);
}

}  // namespace cloud::codec
