/*
 * Implements the document data model: microsecond timestamps, a tagged value that can nest arrays
 * and maps, a map that keeps insertion order, and write placeholders. Copies of a value share
 * their array or map until mutableArray or mutableMap detaches them for a write. Conversion to and
 * from QVariant, comparison and size counting all recurse through the nested values. Equality and
 * ordering differ on purpose: operator== separates 1 from 1.0 and looks at key order, while
 * compareValues treats both pairs as equal.
 */
#include "cloud/value.h"

#include "cloud/cloud_exception.h"
#include "kit/clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace cloud {

namespace {

// A shared empty instance lets toArray return a reference even when the value is no array. Being a
// function-local static, it is built on first use, so the order of static initialization does not
// matter.
const Array& emptyArray() {
  static const Array a;
  return a;
}
const Map& emptyMap() {
  static const Map m;
  return m;
}

// Lets QVariant turn these types into QDateTime or QString by itself. It returns an int only so
// that it can initialize kRegistered, which makes the registration run during static
// initialization.
int registerTypes() {
  QMetaType::registerConverter<Timestamp, QDateTime>([](const Timestamp& t) { return t.toDateTime(); });
  QMetaType::registerConverter<Timestamp, QString>([](const Timestamp& t) { return t.toString(); });
  QMetaType::registerConverter<Reference, QString>([](const Reference& r) { return r.path; });
  return 0;
}
const int kRegistered = registerTypes();

}  // namespace

// --- Timestamp ---

Timestamp Timestamp::now() {
  return Timestamp{kit::Clock::instance().nowMicros()};
}

qint64 Timestamp::seconds() const {
  // Integer division rounds toward zero, so a negative remainder needs one more step down. For
  // micros = -1 the quotient is 0 and the remainder -1, which gives second -1.
  qint64 s = micros / 1'000'000;
  if (micros % 1'000'000 < 0) --s;
  return s;
}

int Timestamp::nanoseconds() const {
  // Measured from the floored second, so it is never negative: micros = -1 gives (-1 + 1'000'000)
  // * 1000 = 999'999'000.
  return static_cast<int>((micros - seconds() * 1'000'000) * 1000);
}

QString Timestamp::toString() const {
  const QDateTime dt = QDateTime::fromSecsSinceEpoch(seconds(), Qt::UTC);
  QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
  const int us = nanoseconds() / 1000;
  // Whole milliseconds print three digits, anything finer prints six. The zero padding keeps the
  // place value: 5000 µs becomes ".005" and 1500 µs becomes ".001500".
  if (us % 1000 == 0 && us != 0) {
    text += QStringLiteral(".%1").arg(us / 1000, 3, 10, QLatin1Char('0'));
  } else if (us != 0) {
    text += QStringLiteral(".%1").arg(us, 6, 10, QLatin1Char('0'));
  }
  return text + QLatin1Char('Z');
}

std::optional<Timestamp> Timestamp::parse(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  // The pattern checks only digit counts. Impossible dates and times, such as February 30 or
  // second 60, are caught here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  qint64 secs = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
  // Local time minus its offset is UTC, so the sign is flipped: 10:00+02:00 becomes 08:00Z. With
  // "Z" the sign group is empty and nothing is added.
  if (!m.captured(9).isEmpty()) {
    const qint64 offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
    secs += m.captured(9) == QLatin1String("+") ? -offset : offset;
  }
  QString frac = m.captured(7);
  // Pads or cuts to exactly six digits, which then read as microseconds: "5" becomes 500000,
  // "123456789" is truncated to 123456 and a missing fraction becomes 0. The fraction is added
  // even before 1970, which matches the floored seconds.
  frac = frac.leftJustified(6, QLatin1Char('0')).left(6);
  return Timestamp{secs * 1'000'000 + frac.toLongLong()};
}

// --- Value ---

Value::Value(Array a) : m_v(std::make_shared<const Array>(std::move(a))) {}
// Containers live behind a shared pointer to const, so copying a Value copies a pointer and not
// the whole tree.
Value::Value(Map m) : m_v(std::make_shared<const Map>(std::move(m))) {}

Value::Type Value::type() const {
  // The numbers are positions in the variant m_v. If its alternatives are reordered or one is
  // inserted, this switch must change with them, since the other code picks its accessor by
  // type().
  switch (m_v.index()) {
    case 0: return Type::Null;
    case 1: return Type::Boolean;
    case 2: return Type::Integer;
    case 3: return Type::Double;
    case 4: return Type::Timestamp;
    case 5: return Type::String;
    case 6: return Type::Bytes;
    case 7: return Type::Reference;
    case 8: return Type::GeoPoint;
    case 9: return Type::Array;
    case 10: return Type::Map;
    default: return Type::Sentinel;
  }
}

bool Value::toBool(bool fallback) const {
  const bool* b = std::get_if<bool>(&m_v);
  return b ? *b : fallback;
}

qint64 Value::toInt(qint64 fallback) const {
  if (const qint64* i = std::get_if<qint64>(&m_v)) return *i;
  if (const double* d = std::get_if<double>(&m_v)) {
    // Accepts a double only if it is whole: 4.0 gives 4, while 4.5, NaN and infinity give the
    // fallback. The bound stays below the qint64 maximum of about 9.22e18, because casting a
    // double outside the range is undefined.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<qint64>(*d);
  }
  return fallback;
}

double Value::toDouble(double fallback) const {
  if (const double* d = std::get_if<double>(&m_v)) return *d;
  if (const qint64* i = std::get_if<qint64>(&m_v)) return static_cast<double>(*i);
  return fallback;
}

QString Value::toString() const {
  const QString* s = std::get_if<QString>(&m_v);
  return s ? *s : QString();
}

QByteArray Value::toBytes() const {
  const BytesBox* b = std::get_if<BytesBox>(&m_v);
  return b ? b->bytes : QByteArray();
}

std::optional<Timestamp> Value::toTimestamp() const {
  if (const Timestamp* t = std::get_if<Timestamp>(&m_v)) return *t;
  return std::nullopt;
}

std::optional<GeoPoint> Value::toGeoPoint() const {
  if (const GeoPoint* g = std::get_if<GeoPoint>(&m_v)) return *g;
  return std::nullopt;
}

std::optional<Reference> Value::toReference() const {
  if (const Reference* r = std::get_if<Reference>(&m_v)) return *r;
  return std::nullopt;
}

// The reference points into shared storage or to the static empty array, so no elements are
// copied. Do not keep it after this value is reassigned or destroyed.
const Array& Value::toArray() const {
  const auto* a = std::get_if<std::shared_ptr<const Array>>(&m_v);
  return a ? **a : emptyArray();
}

const Map& Value::toMap() const {
  const auto* m = std::get_if<std::shared_ptr<const Map>>(&m_v);
  return m ? **m : emptyMap();
}

const Sentinel* Value::sentinel() const {
  const auto* s = std::get_if<std::shared_ptr<const Sentinel>>(&m_v);
  return s ? s->get() : nullptr;
}

// Detaches before writing: if another Value shares the map, this one first gets its own copy, so
// the write does not show in the other. Finish using the returned reference before copying the
// value, because a later copy shares the same map again.
Map& Value::mutableMap() {
  auto* m = std::get_if<std::shared_ptr<const Map>>(&m_v);
  if (!m) {
    m_v = std::make_shared<const Map>();
    m = std::get_if<std::shared_ptr<const Map>>(&m_v);
  } else if (m->use_count() > 1) {
    *m = std::make_shared<const Map>(**m);
  }
  return const_cast<Map&>(**m);
}

// Follows the scheme of mutableMap; a value of another type is discarded and replaced by an empty
// array.
Array& Value::mutableArray() {
  auto* a = std::get_if<std::shared_ptr<const Array>>(&m_v);
  if (!a) {
    m_v = std::make_shared<const Array>();
    a = std::get_if<std::shared_ptr<const Array>>(&m_v);
  } else if (a->use_count() > 1) {
    *a = std::make_shared<const Array>(**a);
  }
  return const_cast<Array&>(**a);
}

QVariant Value::toVariant() const {
  switch (type()) {
    case Type::Null: return QVariant::fromValue(nullptr);
    case Type::Boolean: return toBool();
    case Type::Integer: return QVariant::fromValue<qint64>(toInt());
    case Type::Double: return toDouble();
    case Type::Timestamp: return QVariant::fromValue(*toTimestamp());
    case Type::String: return toString();
    case Type::Bytes: return toBytes();
    case Type::Reference: return QVariant::fromValue(*toReference());
    case Type::GeoPoint: return QVariant::fromValue(*toGeoPoint());
    case Type::Array: {
      QVariantList list;
      for (const Value& v : toArray()) list.push_back(v.toVariant());
      return list;
    }
    // QVariantMap sorts by key, so a round trip through QVariant loses the insertion order: {b, a}
    // comes back as {a, b}, which operator== reports as different.
    case Type::Map: return toMap().toVariantMap();
    // A placeholder has no plain Qt form, so the whole Value travels inside the QVariant and
    // fromVariant unwraps it again.
    case Type::Sentinel: return QVariant::fromValue(*this);
  }
  return {};
}

Value Value::fromVariant(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return Value();
  switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong u = v.toULongLong();
      // Unsigned numbers above the qint64 maximum become doubles instead of wrapping to negative:
      // 2^63 is stored as about 9.22e18, with the precision of a double.
      if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
        return Value(static_cast<double>(u));
      return Value(static_cast<qint64>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float: return Value(v.toDouble());
    case QMetaType::QString: return Value(v.toString());
    case QMetaType::QByteArray: return Value(v.toByteArray());
    case QMetaType::QDateTime: return Value(Timestamp::fromDateTime(v.toDateTime()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      Array a;
      for (const QVariant& item : v.toList()) a.push_back(fromVariant(item));
      return Value(std::move(a));
    }
    case QMetaType::QVariantMap: return Value(Map::fromVariantMap(v.toMap()));
    case QMetaType::QVariantHash: {
      Map m;
      const QVariantHash h = v.toHash();
      // QHash iterates in no defined order, so the key order of the resulting map is arbitrary
      // too.
      for (auto it = h.begin(); it != h.end(); ++it) m.insert(it.key(), fromVariant(it.value()));
      return Value(std::move(m));
    }
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray: {
      // The three JSON types are reduced to one QJsonValue, whose plain variant then goes through
      // the branches above in a second pass.
      const QJsonValue j = v.typeId() == QMetaType::QJsonObject  ? QJsonValue(v.toJsonObject())
                           : v.typeId() == QMetaType::QJsonArray ? QJsonValue(v.toJsonArray())
                                                                 : v.toJsonValue();
      if (j.isNull() || j.isUndefined()) return Value();
      return fromVariant(j.toVariant());
    }
    default: break;
  }
  // These types get their ids at run time, so they cannot be case labels in the switch.
  if (v.typeId() == qMetaTypeId<Timestamp>()) return Value(v.value<Timestamp>());
  if (v.typeId() == qMetaTypeId<GeoPoint>()) return Value(v.value<GeoPoint>());
  if (v.typeId() == qMetaTypeId<Reference>()) return Value(v.value<Reference>());
  if (v.typeId() == qMetaTypeId<Value>()) return v.value<Value>();
  if (v.typeId() == QMetaType::Nullptr) return Value();
  throwInvalid(QStringLiteral("Unsupported value type %1").arg(QString::fromLatin1(v.typeName())));
}

bool operator==(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::Double: {
      const double x = a.toDouble(), y = b.toDouble();
      return x == y || (std::isnan(x) && std::isnan(y));
    }
    case Value::Type::Bytes: return a.toBytes() == b.toBytes();
    // Containers need their own cases because comparing m_v would compare the shared pointers: two
    // arrays built separately with equal elements would count as different.
    case Value::Type::Array: return a.toArray() == b.toArray();
    case Value::Type::Map: return a.toMap() == b.toMap();
    case Value::Type::Sentinel: {
      const Sentinel* x = a.sentinel();
      const Sentinel* y = b.sentinel();
      if (x->kind != y->kind) return false;
      // Placeholders such as Delete carry no operand. Two missing operands are equal, one missing
      // is a difference, and only when both exist are they dereferenced.
      if (!x->operand || !y->operand) return !x->operand && !y->operand;
      return *x->operand == *y->operand;
    }
    default: return a.m_v == b.m_v;
  }
}

// --- Map ---

Map::Map(std::initializer_list<Entry> entries) {
  // Going through insert keeps keys unique: {a:1, b:2, a:3} ends as {a:3, b:2}, with the last
  // value in the first position.
  for (const Entry& e : entries) insert(e.first, e.second);
}

const Value* Map::find(const QString& key) const {
  for (const Entry& e : m_entries) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

// A linear search in a vector. The pointer goes stale once an insert appends or a remove erases an
// entry, so use it before changing the map's set of keys.
Value* Map::find(const QString& key) {
  for (Entry& e : m_entries) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

Value Map::value(const QString& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void Map::insert(const QString& key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
  } else {
    m_entries.emplace_back(key, std::move(value));
  }
}

bool Map::remove(const QString& key) {
  for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
    if (it->first == key) {
      // Erasing invalidates the iterator, so the loop must end here. One removal is enough because
      // keys are unique, and the remaining entries keep their order.
      m_entries.erase(it);
      return true;
    }
  }
  return false;
}

QStringList Map::keys() const {
  QStringList out;
  for (const Entry& e : m_entries) out << e.first;
  return out;
}

QVariantMap Map::toVariantMap() const {
  QVariantMap out;
  for (const Entry& e : m_entries) out.insert(e.first, e.second.toVariant());
  return out;
}

Map Map::fromVariantMap(const QVariantMap& map) {
  Map out;
  // Keys of a QVariantMap are already unique, so entries are appended directly without the search
  // that insert would do for each.
  for (auto it = map.begin(); it != map.end(); ++it)
    out.m_entries.emplace_back(it.key(), Value::fromVariant(it.value()));
  return out;
}

bool operator==(const Map& a, const Map& b) {
  return a.m_entries == b.m_entries;
}

// --- FieldValue ---

namespace FieldValue {
Value serverTimestamp() {
  return Value(Sentinel{Sentinel::Kind::ServerTimestamp, nullptr});
}
Value increment(qint64 by) {
  // The operand keeps the number type of the overload: increment(2) carries an Integer,
  // increment(2.0) a Double.
  return Value(Sentinel{Sentinel::Kind::Increment, std::make_shared<const Value>(by)});
}
// Without this overload a call with an int would be ambiguous, since int converts equally well to
// qint64 and to double.
Value increment(int by) {
  return increment(qint64(by));
}
Value increment(double by) {
  return Value(Sentinel{Sentinel::Kind::Increment, std::make_shared<const Value>(by)});
}
Value arrayUnion(Array elements) {
  return Value(Sentinel{Sentinel::Kind::ArrayUnion, std::make_shared<const Value>(std::move(elements))});
}
Value arrayRemove(Array elements) {
  return Value(Sentinel{Sentinel::Kind::ArrayRemove, std::make_shared<const Value>(std::move(elements))});
}
Value deleteField() {
  return Value(Sentinel{Sentinel::Kind::Delete, nullptr});
}
}  // namespace FieldValue

// --- ordering ---

int typeOrder(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    // Both number types share one rank, so compareValues goes on to compare them by value instead
    // of splitting them by type.
    case Value::Type::Integer:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Bytes: return 5;
    case Value::Type::Reference: return 6;
    case Value::Type::GeoPoint: return 7;
    case Value::Type::Array: return 8;
    case Value::Type::Map: return 9;
    case Value::Type::Sentinel: return 10;
  }
  return 10;
}

namespace {

template <class T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b) {
  // Two integers are compared exactly, because 2^53 and 2^53 + 1 turn into the same double.
  if (a.type() == Value::Type::Integer && b.type() == Value::Type::Integer) return cmp(a.toInt(), b.toInt());
  const double x = a.toDouble(), y = b.toDouble();
  if (std::isnan(x)) return std::isnan(y) ? 0 : -1;
  if (std::isnan(y)) return 1;
  if (x != y) return cmp(x, y);
  // Equal as doubles: integers beyond 2^53 still need their exact order.
  if (a.type() == Value::Type::Integer && std::fabs(y) < 9.2e18)
    return cmp(a.toInt(), static_cast<qint64>(y));
  // The mirror case, with the integer on the right: 9007199254740992.0 and 9007199254740993 are
  // equal as doubles, but the cast back compares ...992 with ...993 and gives -1. The bound keeps
  // the cast within qint64.
  if (b.type() == Value::Type::Integer && std::fabs(x) < 9.2e18)
    return cmp(static_cast<qint64>(x), b.toInt());
  return 0;
}

// Compares segment by segment, since '-' sorts before '/' in plain text. "a/b" comes before
// "a-b/c" because "a" is less than "a-b", and a path that is a prefix of another comes first.
int compareSegments(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('/'));
  const QStringList y = b.split(QLatin1Char('/'));
  for (int i = 0; i < std::min(x.size(), y.size()); ++i) {
    const int c = cmp(x[i].toUtf8(), y[i].toUtf8());
    if (c) return c;
  }
  return cmp(x.size(), y.size());
}

}  // namespace

int compareValues(const Value& a, const Value& b) {
  const int ta = typeOrder(a), tb = typeOrder(b);
  if (ta != tb) return cmp(ta, tb);
  switch (a.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return cmp(a.toBool(), b.toBool());
    case Value::Type::Integer:
    case Value::Type::Double: return compareNumbers(a, b);
    case Value::Type::Timestamp: return cmp(a.toTimestamp()->micros, b.toTimestamp()->micros);
    // QString compares UTF-16 units, which would put U+1F600 (first unit D83D) before U+FF5E.
    // Their UTF-8 bytes start with F0 and EF, which gives code point order.
    case Value::Type::String: return cmp(a.toString().toUtf8(), b.toString().toUtf8());
    case Value::Type::Bytes: return cmp(a.toBytes(), b.toBytes());
    case Value::Type::Reference: return compareSegments(a.toReference()->path, b.toReference()->path);
    case Value::Type::GeoPoint: {
      const GeoPoint x = *a.toGeoPoint(), y = *b.toGeoPoint();
      // Latitude decides first and longitude breaks ties. Wrapping the doubles in Value reuses the
      // rule that NaN sorts first.
      const int c = compareNumbers(Value(x.latitude), Value(y.latitude));
      return c ? c : compareNumbers(Value(x.longitude), Value(y.longitude));
    }
    case Value::Type::Array: {
      const Array& x = a.toArray();
      const Array& y = b.toArray();
      // The first differing element decides, so [1, 9] comes before [2]. If one array is a prefix
      // of the other, the shorter comes first.
      for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        const int c = compareValues(x[i], y[i]);
        if (c) return c;
      }
      return cmp(x.size(), y.size());
    }
    case Value::Type::Map: {
      // Maps compare by their keys in sorted order, then values.
      auto sorted = [](const Map& m) {
        // Holds pointers into the map instead of copies; they stay valid because a and b outlive
        // the comparison.
        std::vector<std::pair<QByteArray, const Value*>> out;
        for (const auto& [k, v] : m) out.emplace_back(k.toUtf8(), &v);
        std::sort(out.begin(), out.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
        return out;
      };
      const auto x = sorted(a.toMap()), y = sorted(b.toMap());
      for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        // Each key is followed by its value before the next key is looked at: {a:1, c:0} comes
        // before {a:2, b:0} because 1 < 2 decides before c and b are compared.
        int c = cmp(x[i].first, y[i].first);
        if (c) return c;
        c = compareValues(*x[i].second, *y[i].second);
        if (c) return c;
      }
      return cmp(x.size(), y.size());
    }
    case Value::Type::Sentinel: return 0;
  }
  return 0;
}

qint64 storedSize(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null:
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Double:
    case Value::Type::Timestamp:
    case Value::Type::Sentinel: return 8;
    // Counts UTF-8 bytes plus one, so "é" counts as 3.
    case Value::Type::String: return v.toString().toUtf8().size() + 1;
    case Value::Type::Bytes: return v.toBytes().size();
    case Value::Type::Reference: return v.toReference()->path.toUtf8().size() + 1;
    case Value::Type::GeoPoint: return 16;
    case Value::Type::Array: {
      qint64 n = 0;
      for (const Value& item : v.toArray()) n += storedSize(item);
      return n;
    }
    case Value::Type::Map: return storedSize(v.toMap());
  }
  return 0;
}

qint64 storedSize(const Map& fields) {
  qint64 n = 0;
  // Each entry costs its key bytes plus one plus its value: {"name": "Ann"} is 4 + 1 + 4 = 9.
  // Nested maps come back here through the Value overload.
  for (const auto& [k, v] : fields) n += k.toUtf8().size() + 1 + storedSize(v);
  return n;
}

}  // namespace cloud
