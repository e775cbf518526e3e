/*
 * Keeps a map from keys to session ids by reading its whole JSON text from the settings box,
 * changing one entry and writing the whole text back.
 */
#include "core/classroom_snapshot/services/session_pointer_map.h"

#include "core/logging/app_logger.h"
#include "kit/box_store.h"
#include "kit/json.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace {

// Throws for an unreadable value instead of returning an empty map: setCurrentSession then leaves
// before its put, and the stored text stays as it was.
kit::OrderedJson readPointerMap(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return kit::OrderedJson::object();
  if (value.typeId() != QMetaType::QString) throw std::invalid_argument("the pointer map is not a text");
  const QString text = value.toString();
  if (text.isEmpty()) return kit::OrderedJson::object();
  auto json = kit::parseJson(text.toUtf8());
  if (!json || !json->is_object()) throw std::invalid_argument("the pointer map is not a JSON object");
  for (const auto& [key, id] : json->items())
    if (!id.is_string()) throw std::invalid_argument("the session id of \"" + key + "\" is not a text");
  return std::move(*json);
}

}  // namespace

void SessionPointerMap::setCurrentSession(const QString& key, const QString& sessionId) {
  try {
    kit::Box& box = kit::BoxStore::instance().box(QStringLiteral("settings"));
    kit::OrderedJson map = readPointerMap(box.get(m_boxKey));
    // Replaces the id of a key already present, or adds the key at the end when it is new.
    map[key.toStdString()] = sessionId.toStdString();
    box.put(m_boxKey, QString::fromUtf8(kit::compactJson(map)));
  } catch (const std::exception& e) {
    AppLogger::error(QStringLiteral("setCurrentSession failed for ") + key, m_tag, QString::fromUtf8(e.what()));
  }
}
