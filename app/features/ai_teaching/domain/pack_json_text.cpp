/*
 * Turns a JSON value from a lesson pack into one text by switching on its stored type. Lists and
 * maps call the same function for each item, so nesting of any depth ends up in a single string:
 * {"a": [1, null]} becomes "{a: [1, ]}".
 */
#include "features/ai_teaching/domain/pack_json_text.h"

#include "kit/format.h"

#include <nlohmann/json.hpp>

#include <QStringList>

QString packJsonText(const kit::OrderedJson& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return {};
    case nlohmann::json::value_t::string: return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case nlohmann::json::value_t::number_integer: return QString::number(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case nlohmann::json::value_t::number_float: return kit::shortestDouble(value.get<double>());
    case nlohmann::json::value_t::array: {
      QStringList items;
      for (const kit::OrderedJson& item : value) items << packJsonText(item);
      return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case nlohmann::json::value_t::object: {
      QStringList members;
      // Members come out in the iteration order of kit::OrderedJson; nothing is sorted here.
      for (auto it = value.begin(); it != value.end(); ++it) {
        members << QString::fromStdString(it.key()) + QStringLiteral(": ") + packJsonText(it.value());
      }
      return QLatin1Char('{') + members.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // The types not named above, such as binary data, have no text form and read as empty, just as
    // null does.
    default: return {};
  }
}

QString packJsonMemberText(const kit::OrderedJson& object, const char* key) {
  // A list or a number has no members, so asking it for one gives the same empty text as a missing
  // key.
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it == object.end() ? QString() : packJsonText(*it);
}
