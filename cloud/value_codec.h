#pragma once

#include "cloud/value.h"

#include <nlohmann/json.hpp>

#include <string>

// Text forms of document values: the lossless stored form, the REST typed form and plain JSON, all
// written and read as kit's JSON text.
namespace cloud::codec {

using Json = nlohmann::ordered_json;

// Stored form: JSON with tagged objects for timestamps, bytes, geo points, references and
// non-finite doubles; map keys beginning with "$" get one more "$" so tags stay unambiguous.
std::string encodeStored(const Map& fields);
Map decodeStored(const std::string& text);  // throws "data-loss" on a damaged record

// REST typed values: {"integerValue": "42"}, {"timestampValue": "..."}, {"mapValue": {"fields": ...}}.
// `databaseRoot` is "projects/P/databases/(default)/documents", used for references.
Json toRest(const Value& v, const QString& databaseRoot);
Json toRestFields(const Map& fields, const QString& databaseRoot);
Value fromRest(const Json& v, const QString& databaseRoot);  // throws "internal" on an unknown shape
Map fromRestFields(const Json& fields, const QString& databaseRoot);

// Plain JSON for callable payloads: whole numbers stay integers, reals keep a fraction.
Json toPlain(const Value& v);
Value fromPlain(const Json& j);

// kit's JSON text: parse (nullopt when it is not JSON) and compact dump.
std::optional<Json> parse(const QByteArray& text);
QByteArray dump(const Json& j);

}  // namespace cloud::codec
