#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace cloud {

class Value;
class Map;
using Array = std::vector<Value>;

// A point in time with microsecond precision (QDateTime keeps milliseconds only).
struct Timestamp {
  qint64 micros = 0;  // since the Unix epoch, UTC

  static Timestamp fromMicros(qint64 us) { return Timestamp{us}; }
  static Timestamp fromDateTime(const QDateTime& dt) { return Timestamp{dt.toMSecsSinceEpoch() * 1000}; }
  // RFC 3339 text ("2026-01-01T10:00:00.123456Z", any offset, up to nine fraction digits).
  static std::optional<Timestamp> parse(const QString& text);
  static Timestamp now();  // from kit::Clock

  qint64 seconds() const;   // floor division, so times before 1970 keep a positive fraction
  int nanoseconds() const;  // 0..999'999'000
  QDateTime toDateTime() const { return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::UTC); }
  // RFC 3339 in UTC, fraction digits only as many as needed (0, 3 or 6).
  QString toString() const;

  friend bool operator==(const Timestamp&, const Timestamp&) = default;
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// A stored reference to another document, by its full path ("schools/s1").
struct Reference {
  QString path;
  friend bool operator==(const Reference&, const Reference&) = default;
};

// The write-time placeholders of FieldValue; never stored.
struct Sentinel {
  enum class Kind { ServerTimestamp, Increment, ArrayUnion, ArrayRemove, Delete };
  Kind kind;
  std::shared_ptr<const Value> operand;  // number for Increment, array for the array operations
};

// One document value. Keeps what callers can tell apart: 4 (integer) is not 4.0 (double),
// an explicit null is a value (a missing key is no value), bytes are not text.
class Value {
 public:
  enum class Type {
    Null,
    Boolean,
    Integer,
    Double,
    Timestamp,
    String,
    Bytes,
    Reference,
    GeoPoint,
    Array,
    Map,
    Sentinel
  };

  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : m_v(b) {}
  Value(int i) : m_v(qint64(i)) {}
  Value(unsigned i) : m_v(qint64(i)) {}
  Value(long i) : m_v(qint64(i)) {}
  Value(long long i) : m_v(qint64(i)) {}
  Value(double d) : m_v(d) {}
  Value(const char* s) : m_v(QString::fromUtf8(s)) {}
  Value(const QString& s) : m_v(s) {}
  Value(const QByteArray& bytes) : m_v(BytesBox{bytes}) {}
  Value(Timestamp t) : m_v(t) {}
  Value(GeoPoint g) : m_v(g) {}
  Value(Reference r) : m_v(std::move(r)) {}
  Value(Array a);
  Value(Map m);
  Value(Sentinel s) : m_v(std::make_shared<const Sentinel>(std::move(s))) {}

  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Integer || type() == Type::Double; }
  bool isMap() const { return type() == Type::Map; }
  bool isArray() const { return type() == Type::Array; }
  bool isString() const { return type() == Type::String; }
  bool isSentinel() const { return type() == Type::Sentinel; }

  // Typed reads; a read of another type gives the fallback (never throws).
  bool toBool(bool fallback = false) const;
  qint64 toInt(qint64 fallback = 0) const;     // also a whole double
  double toDouble(double fallback = 0) const;  // also an integer
  QString toString() const;                    // text only; "" otherwise
  QByteArray toBytes() const;
  std::optional<cloud::Timestamp> toTimestamp() const;
  std::optional<cloud::GeoPoint> toGeoPoint() const;
  std::optional<cloud::Reference> toReference() const;
  const Array& toArray() const;  // empty for non-arrays
  const Map& toMap() const;      // empty for non-maps
  const Sentinel* sentinel() const;

  // Copy-on-write access for building nested values in place.
  Map& mutableMap();  // turns the value into an empty map first when it is not one
  Array& mutableArray();

  // Plain Qt value: QVariantMap/QVariantList, qint64, double, QString, QByteArray,
  // cloud::Timestamp (converts to QDateTime and QString), GeoPoint, Reference;
  // null is a null QVariant of type std::nullptr_t so that it stays a present key.
  QVariant toVariant() const;
  // The reverse; unsupported types throw CloudException("invalid-argument").
  static Value fromVariant(const QVariant& v);

  // Exact equality: type and value (1 != 1.0, NaN == NaN).
  friend bool operator==(const Value& a, const Value& b);

 private:
  struct BytesBox {
    QByteArray bytes;
    friend bool operator==(const BytesBox&, const BytesBox&) = default;
  };
  std::variant<std::monostate, bool, qint64, double, cloud::Timestamp, QString, BytesBox, cloud::Reference,
               cloud::GeoPoint, std::shared_ptr<const Array>, std::shared_ptr<const Map>,
               std::shared_ptr<const Sentinel>>
      m_v;
};

// A document's fields: keys keep their insertion order.
class Map {
 public:
  using Entry = std::pair<QString, Value>;

  Map() = default;
  Map(std::initializer_list<Entry> entries);

  bool isEmpty() const { return m_entries.empty(); }
  int size() const { return static_cast<int>(m_entries.size()); }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  const Value* find(const QString& key) const;
  Value* find(const QString& key);
  // The value, or null when the key is missing (use find to tell them apart).
  Value value(const QString& key) const;
  // Replaces in place when the key exists, else appends.
  void insert(const QString& key, Value value);
  bool remove(const QString& key);
  QStringList keys() const;

  auto begin() const { return m_entries.begin(); }
  auto end() const { return m_entries.end(); }
  auto begin() { return m_entries.begin(); }
  auto end() { return m_entries.end(); }

  QVariantMap toVariantMap() const;
  static Map fromVariantMap(const QVariantMap& map);

  friend bool operator==(const Map& a, const Map& b);  // same keys, same order, equal values

 private:
  std::vector<Entry> m_entries;
};

// Sentinels placed in the data of set/update/batch writes.
namespace FieldValue {
Value serverTimestamp();
Value increment(qint64 by);
Value increment(int by);
Value increment(double by);
Value arrayUnion(Array elements);
Value arrayRemove(Array elements);
Value deleteField();
}  // namespace FieldValue

// The service's order of values: null < booleans < numbers (NaN first) < timestamps < strings
// (UTF-8 bytes) < bytes < references < geo points < arrays < maps. Integers and doubles compare
// by value. Returns <0, 0, >0.
int compareValues(const Value& a, const Value& b);
// 0 null, 1 boolean, 2 number, 3 timestamp, 4 string, 5 bytes, 6 reference, 7 geo point, 8 array, 9 map.
int typeOrder(const Value& v);

// Approximate stored size in bytes, counted the way the service counts toward its 1 MiB limit.
qint64 storedSize(const Value& v);
qint64 storedSize(const Map& fields);

}  // namespace cloud

Q_DECLARE_METATYPE(cloud::Timestamp)
Q_DECLARE_METATYPE(cloud::GeoPoint)
Q_DECLARE_METATYPE(cloud::Reference)
Q_DECLARE_METATYPE(cloud::Value)
