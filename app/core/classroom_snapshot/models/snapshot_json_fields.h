#pragma once

#include "kit/json.h"

#include <QString>

#include <optional>
#include <stdexcept>

// Reading and writing the members of the snapshot records. A reader takes a missing member and a null
// alike as "not given" and answers the record's default; a member of another JSON type throws
// SnapshotFormatError, which makes the whole record unreadable.
namespace snapshot_json {

class SnapshotFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The member's value, or nullptr when it is missing or null. Throws when `object` is not an object.
const kit::OrderedJson* member(const kit::OrderedJson& object, const char* key);
// Throws when `json` is not a JSON object; `what` names the record in the message.
void requireObject(const kit::OrderedJson& json, const char* what);

QString text(const kit::OrderedJson& object, const char* key, const QString& fallback = {});
std::optional<QString> optionalText(const kit::OrderedJson& object, const char* key);
// Any JSON number; a real is cut toward zero. A number outside the range of the field is unreadable.
int integer(const kit::OrderedJson& object, const char* key, int fallback);
qint64 integer64(const kit::OrderedJson& object, const char* key, qint64 fallback);
double real(const kit::OrderedJson& object, const char* key, double fallback);
std::optional<double> optionalReal(const kit::OrderedJson& object, const char* key);
bool boolean(const kit::OrderedJson& object, const char* key, bool fallback);
// The member when it is an object or an array; nullptr when missing or null; throws for any other type.
const kit::OrderedJson* object(const kit::OrderedJson& object, const char* key);
const kit::OrderedJson* array(const kit::OrderedJson& object, const char* key);

// Texts go into the JSON as UTF-8; an absent optional as null; a real always as a JSON real (3.0, not 3).
kit::OrderedJson fromText(const QString& value);
kit::OrderedJson fromOptionalText(const std::optional<QString>& value);
kit::OrderedJson fromReal(double value);
kit::OrderedJson fromOptionalReal(const std::optional<double>& value);

}  // namespace snapshot_json
