/*
 * Reads and writes single members of the snapshot records. The readers share one path: member()
 * looks the value up and turns missing or null into nullptr, then the JSON type is checked, and
 * only then is the value handed on or converted. A wrong type therefore surfaces as
 * SnapshotFormatError and not as an exception of nlohmann's own. The writing functions at the end
 * check nothing, and no state is kept between calls.
 */
#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace snapshot_json {

namespace {

// Must stay noreturn: the default case of snapshotWholeNumber ends in this call and returns no
// value.
[[noreturn]] void rejectMember(const char* key, const char* expected) {
  throw SnapshotFormatError(std::string("\"") + key + "\" is not " + expected);
}

// A JSON number as a whole number of type T: a real is cut toward zero, a value beyond T is refused.
template <class T>
T snapshotWholeNumber(const kit::OrderedJson& value, const char* key) {
  constexpr auto lowest = std::numeric_limits<T>::min();
  constexpr auto highest = std::numeric_limits<T>::max();
  switch (value.type()) {
    // Compared as 64 bits before narrowing, so for int a value of -3000000000 is refused instead
    // of wrapping.
    case kit::OrderedJson::value_t::number_integer: {
      const std::int64_t v = value.get<std::int64_t>();
      if (v < lowest || v > highest) rejectMember(key, "a whole number in range");
      return static_cast<T>(v);
    }
    // nlohmann's parser stores a whole number without a minus sign as unsigned, so a plain 5 lands
    // here. Only the upper bound can fail, and `highest` is cast so that both sides compare as
    // unsigned.
    case kit::OrderedJson::value_t::number_unsigned: {
      const std::uint64_t v = value.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(highest)) rejectMember(key, "a whole number in range");
      return static_cast<T>(v);
    }
    case kit::OrderedJson::value_t::number_float: {
      // Cutting comes before the range check: for int, 2147483647.5 becomes 2147483647 and passes,
      // while 2147483648.0 is refused. The check below is a negated "in range" so that NaN, which
      // fails both comparisons, is refused as well; casting such a value would be undefined
      // behaviour.
      const double v = std::trunc(value.get<double>());
      // highest + 1 is a power of two, exact as a double also where highest itself is not (qint64).
      if (!(v >= static_cast<double>(lowest) && v < static_cast<double>(highest) + 1.0))
        rejectMember(key, "a whole number in range");
      return static_cast<T>(v);
    }
    default: rejectMember(key, "a number");
  }
}

}  // namespace

void requireObject(const kit::OrderedJson& json, const char* what) {
  if (!json.is_object()) throw SnapshotFormatError(std::string(what) + " is not a JSON object");
}

// The pointer leads into `object`, so the caller must keep that JSON alive and unchanged while
// using it.
const kit::OrderedJson* member(const kit::OrderedJson& object, const char* key) {
  requireObject(object, "a snapshot record");
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// Only a member that is not given takes the fallback; an empty text in the JSON stays empty.
QString text(const kit::OrderedJson& object, const char* key, const QString& fallback) {
  const auto value = optionalText(object, key);
  return value ? *value : fallback;
}

std::optional<QString> optionalText(const kit::OrderedJson& object, const char* key) {
  const kit::OrderedJson* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) rejectMember(key, "a text");
  return QString::fromStdString(value->get_ref<const std::string&>());
}

int integer(const kit::OrderedJson& object, const char* key, int fallback) {
  const kit::OrderedJson* value = member(object, key);
  return value ? snapshotWholeNumber<int>(*value, key) : fallback;
}

qint64 integer64(const kit::OrderedJson& object, const char* key, qint64 fallback) {
  const kit::OrderedJson* value = member(object, key);
  return value ? snapshotWholeNumber<qint64>(*value, key) : fallback;
}

double real(const kit::OrderedJson& object, const char* key, double fallback) {
  const auto value = optionalReal(object, key);
  return value ? *value : fallback;
}

std::optional<double> optionalReal(const kit::OrderedJson& object, const char* key) {
  const kit::OrderedJson* value = member(object, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) rejectMember(key, "a number");
  // Whole numbers are accepted too: 3 reads as 3.0.
  return value->get<double>();
}

bool boolean(const kit::OrderedJson& object, const char* key, bool fallback) {
  const kit::OrderedJson* value = member(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) rejectMember(key, "true or false");
  return value->get<bool>();
}

const kit::OrderedJson* object(const kit::OrderedJson& object, const char* key) {
  const kit::OrderedJson* value = member(object, key);
  // Null has already become nullptr here, so it passes without an error and the caller tests the
  // pointer.
  if (value && !value->is_object()) rejectMember(key, "an object");
  return value;
}

const kit::OrderedJson* array(const kit::OrderedJson& object, const char* key) {
  const kit::OrderedJson* value = member(object, key);
  if (value && !value->is_array()) rejectMember(key, "a list");
  return value;
}

kit::OrderedJson fromText(const QString& value) {
  return value.toStdString();
}

kit::OrderedJson fromOptionalText(const std::optional<QString>& value) {
  return value ? fromText(*value) : kit::OrderedJson(nullptr);
}

kit::OrderedJson fromReal(double value) {
  return kit::OrderedJson(value);
}

kit::OrderedJson fromOptionalReal(const std::optional<double>& value) {
  return value ? fromReal(*value) : kit::OrderedJson(nullptr);
}

}  // namespace snapshot_json
