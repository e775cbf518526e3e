/*
 * Converts between QVariant trees, ordered JSON values and compact UTF-8 text. Encoding takes two
 * steps: toOrderedJson builds a JSON tree recursively, then compactJson walks it with writeValue,
 * which appends to one CompactJsonSink buffer. Decoding runs the other way, through parseJson and
 * fromOrderedJson. compactJsonString skips the tree and writes UTF-16 text directly, sharing
 * writeEscape with the tree writer so that both escape alike. Values without a JSON form raise
 * JsonError, while malformed input text comes back from parseJson as nullopt.
 */
#include "kit/json.h"

#include "kit/json_string.h"
#include "kit/shortest_double.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace kit {

OrderedMap::OrderedMap(std::initializer_list<Entry> entries) {
  // Going through insert keeps keys unique: {a:1, b:2, a:3} ends as a:3, b:2.
  for (const auto& [key, value] : entries) insert(key, value);
}

// A linear scan, so each insert costs time in proportion to the members already held. The first
// match is the only one, because insert never adds a key twice.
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
  // Later entries move up and keep their order; a key removed and inserted again goes to the end.
  m_entries.removeAt(i);
  return true;
}

QVariant OrderedMap::value(const QString& key, const QVariant& defaultValue) const {
  const qsizetype i = indexOf(key);
  // The default stands in for a missing key only: a member holding an invalid QVariant is returned
  // as it is.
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

// Chooses by the stored type and not by what the value could convert to, so the text "12" stays a
// string. Containers recurse, and one unsupported element makes the whole conversion throw.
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
      // Unsigned values that fit are stored as signed, so 5 gets the same JSON number type whether
      // it came from an int or a quint64. Only values from 9223372036854775808 up stay unsigned.
      if (u <= static_cast<quint64>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(u);
      }
      return static_cast<std::uint64_t>(u);
    }
    case QMetaType::Double:
    // A float is widened exactly, so 0.1f arrives as 0.10000000149011612.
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
      // The ordered object keeps insertion order, so walking the sorted map is what gives sorted
      // keys.
      for (auto it = map.begin(); it != map.end(); ++it) object[utf8(it.key())] = toOrderedJson(it.value());
      return object;
    }
    // The Qt JSON types are unwrapped to plain QVariant content and sent through this function
    // again, so they follow the same number and key rules.
    case QMetaType::QJsonValue: return toOrderedJson(value.toJsonValue().toVariant());
    case QMetaType::QJsonObject: return toOrderedJson(value.toJsonObject().toVariantMap());
    case QMetaType::QJsonArray: return toOrderedJson(value.toJsonArray().toVariantList());
    case QMetaType::QJsonDocument: return toOrderedJson(value.toJsonDocument().toVariant());
    default: break;
  }
  // The id of a custom type is assigned at run time, so it cannot be a case label above.
  if (type == qMetaTypeId<OrderedMap>()) {
    OrderedJson object = OrderedJson::object();
    for (const auto& [key, v] : value.value<OrderedMap>()) object[utf8(key)] = toOrderedJson(v);
    return object;
  }
  throw JsonError(QStringLiteral("A %1 has no JSON form").arg(QString::fromLatin1(value.typeName())));
}

// The choice in objects is passed down on every recursive call, so nested objects get the same
// container as the outermost one.
QVariant fromOrderedJson(const OrderedJson& json, JsonObjects objects) {
  switch (json.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded: return QVariant::fromValue(nullptr);
    case OrderedJson::value_t::boolean: return json.get<bool>();
    // The cast matters where std::int64_t is long: without it the QVariant would hold a long, not
    // the qint64 callers expect.
    case OrderedJson::value_t::number_integer: return QVariant::fromValue(qint64(json.get<std::int64_t>()));
    case OrderedJson::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      // The parser stores non-negative integers as unsigned, so even a parsed 5 comes through here
      // and has to be brought back to qint64.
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
size_t utf8SequenceLength(std::string_view s, size_t i) {
  // Bytes are compared as unsigned, since a plain char may be negative from 0x80 up. The caller
  // must pass i < s.size().
  const auto b = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const size_t left = s.size() - i;
  const auto cont = [&](size_t k) { return (b(i + k) & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The length test comes first so that cont never reads past the end of a truncated sequence.
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    // With lead 0xE0, a second byte below 0xA0 would encode a value under U+0800, which belongs in
    // two bytes.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    // The lower bound rejects values under U+10000; the 0xF4 test below rejects those past
    // U+10FFFF.
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// The growing text of compactJson. Appends are inline pointer writes: a whiteboard snapshot is a few
// hundred thousand small pieces (numbers, commas) and megabytes in all.
class CompactJsonSink {
 public:
  void append(char c) {
    reserveMore(1);
    *m_at++ = c;
  }
  void append(const char* text, size_t length) {
    reserveMore(length);
    std::memcpy(m_at, text, length);
    m_at += length;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  // ASCII held in UTF-16, one byte each.
  void appendNarrowed(const char16_t* text, size_t length) {
    reserveMore(length);
    for (size_t i = 0; i < length; ++i) m_at[i] = static_cast<char>(text[i]);
    m_at += length;
  }
  void reserve(size_t length) { reserveMore(length); }
  QByteArray take() {
    // The buffer is longer than the text, so the unused tail is cut off here. Clearing the
    // pointers makes a later append call grow instead of writing into the bytes handed over.
    m_bytes.truncate(m_at - m_begin);
    m_begin = m_at = m_end = nullptr;
    return std::move(m_bytes);
  }

 private:
  void reserveMore(size_t length) {
    // A new sink has three null pointers, so its room is 0 and the first non-empty append
    // allocates.
    if (static_cast<size_t>(m_end - m_at) < length) grow(length);
  }
  void grow(size_t length) {
    // Taken before the resize, which may move the bytes and leave the old pointers dangling.
    const qsizetype used = m_at - m_begin;
    // Doubling keeps the copying cost per byte constant on average. A first append of 1 byte gives
    // 65 bytes; when those are full, one more gives 130.
    const qsizetype capacity =
        std::max<qsizetype>(2 * m_bytes.size(), used + static_cast<qsizetype>(length) + 64);
    m_bytes.resize(capacity);
    m_begin = m_bytes.data();
    m_at = m_begin + used;
    m_end = m_begin + capacity;
  }

  // Its size is the room available, not the text length: the text runs from m_begin to m_at, and
  // m_end marks the end of the room.
  QByteArray m_bytes;
  char* m_begin = nullptr;
  char* m_at = nullptr;
  char* m_end = nullptr;
};

// The escape of '"', '\\' or a control character: the two-character forms where JSON has one, else
// lower-case "\u00xx".
void writeEscape(CompactJsonSink& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out.append("\\\"", 2); break;
    case '\\': out.append("\\\\", 2); break;
    case '\b': out.append("\\b", 2); break;
    case '\t': out.append("\\t", 2); break;
    case '\n': out.append("\\n", 2); break;
    case '\f': out.append("\\f", 2); break;
    case '\r': out.append("\\r", 2); break;
    default: {
      const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escaped, sizeof escaped);
    }
  }
}

// Copies runs of characters that need no escape in one append each: a stored text of megabytes (a
// snapshot kept in a box) would otherwise cost an append per byte.
void writeString(CompactJsonSink& out, std::string_view s) {
  out.append('"');
  size_t run = 0;  // start of the characters not yet copied
  const auto flush = [&](size_t upTo) {
    if (upTo > run) out.append(s.data() + run, upTo - run);
  };
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') {
      if (c < 0x80) {
        ++i;
        continue;
      }
      // Multi-byte characters are only checked here; their bytes stay in the run and are copied
      // unchanged by a later flush.
      const size_t n = utf8SequenceLength(s, i);
      if (n == 0) throw JsonError(QStringLiteral("JSON text is not valid UTF-8"));
      i += n;
      continue;
    }
    // The pending run must go out before the escape to keep the order. For a"b this copies a,
    // writes \", sets run to 2, and the last flush copies b.
    flush(i);
    writeEscape(out, c);
    run = ++i;
  }
  flush(s.size());
  out.append('"');
}

template <class Whole>
void writeWholeNumber(CompactJsonSink& out, Whole value) {
  // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so to_chars
  // cannot run out of room.
  char text[24];
  out.append(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

// Recurses through arrays and objects, writing into the shared sink. A throw leaves partial text
// there, which compactJson discards with its local sink.
void writeValue(CompactJsonSink& out, const OrderedJson& json) {
  switch (json.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded: out.append("null", 4); return;
    case OrderedJson::value_t::boolean:
      json.get<bool>() ? out.append("true", 4) : out.append("false", 5);
      return;
    case OrderedJson::value_t::number_integer: writeWholeNumber(out, json.get<std::int64_t>()); return;
    case OrderedJson::value_t::number_unsigned: writeWholeNumber(out, json.get<std::uint64_t>()); return;
    case OrderedJson::value_t::number_float: {
      const double d = json.get<double>();
      if (!std::isfinite(d)) throw JsonError(QStringLiteral("NaN and infinity have no JSON form"));
      char text[kShortestDoubleChars];
      out.append(text, static_cast<size_t>(writeShortestDouble(d, text)));
      return;
    }
    case OrderedJson::value_t::string: writeString(out, json.get_ref<const std::string&>()); return;
    case OrderedJson::value_t::array: {
      out.append('[');
      bool first = true;
      for (const auto& element : json) {
        if (!first) out.append(',');
        first = false;
        writeValue(out, element);
      }
      out.append(']');
      return;
    }
    case OrderedJson::value_t::object: {
      out.append('{');
      bool first = true;
      for (const auto& [key, v] : json.items()) {
        if (!first) out.append(',');
        first = false;
        // Keys take the same path as string values, so they are escaped and checked for valid
        // UTF-8 too.
        writeString(out, key);
        out.append(':');
        writeValue(out, v);
      }
      out.append('}');
      return;
    }
    case OrderedJson::value_t::binary: break;
  }
  throw JsonError(QStringLiteral("Binary JSON values have no text form"));
}

}  // namespace

QByteArray compactJson(const OrderedJson& json) {
  CompactJsonSink out;
  // Room for the text and its two quotes; escapes make the buffer grow.
  if (json.is_string()) out.reserve(json.get_ref<const std::string&>().size() + 2);
  writeValue(out, json);
  return out.take();
}

QByteArray compactJsonString(QStringView text) {
  CompactJsonSink out;
  // Exact for ASCII, the bulk of what boxes keep; longer UTF-8 forms grow the buffer.
  out.reserve(static_cast<size_t>(text.size()) + 2);
  out.append('"');
  const char16_t* at = text.utf16();
  const char16_t* const end = at + text.size();
  // These code units are a single unescaped byte in UTF-8, so a run of them can be narrowed
  // directly.
  const auto plain = [](char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; };
  while (at != end) {
    const char16_t* const run = at;
    while (at != end && plain(*at)) ++at;
    out.appendNarrowed(run, static_cast<size_t>(at - run));
    if (at == end) break;
    const char32_t c = *at++;
    if (c < 0x80) {
      writeEscape(out, static_cast<unsigned char>(c));
    } else if (c < 0x800) {
      // U+00E9 gives C3 A9: the top bits go into the lead byte, the low six into the second.
      const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      out.append(bytes, sizeof bytes);
    } else if (c < 0xD800 || c > 0xDFFF) {
      const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (c & 0x3F))};
      out.append(bytes, sizeof bytes);
    } else if (c <= 0xDBFF && at != end && *at >= 0xDC00 && *at <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The increment consumes the
      // second half of the pair.
      const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (*at++ - 0xDC00);
      const char bytes[] = {
          static_cast<char>(0xF0 | (full >> 18)), static_cast<char>(0x80 | ((full >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((full >> 6) & 0x3F)), static_cast<char>(0x80 | (full & 0x3F))};
      out.append(bytes, sizeof bytes);
    } else {
      throw JsonError(QStringLiteral("JSON text holds a lone surrogate"));
    }
  }
  out.append('"');
  return out.take();
}

std::optional<OrderedJson> parseJson(QByteArrayView utf8) {
  // The last argument turns parse exceptions off; a failure yields a discarded value instead.
  OrderedJson json = OrderedJson::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

QString encodeJson(const QVariant& value) {
  return QString::fromUtf8(compactJson(toOrderedJson(value)));
}

std::optional<QVariant> decodeJson(const QString& text, JsonObjects objects) {
  // parseJson takes only a view, so the bytes need a named owner while it runs.
  const QByteArray bytes = text.toUtf8();
  const auto json = parseJson(bytes);
  if (!json) return std::nullopt;
  // The text "null" gives an optional holding a null QVariant, distinct from the nullopt of a
  // parse failure.
  return fromOrderedJson(*json, objects);
}

}  // namespace kit
