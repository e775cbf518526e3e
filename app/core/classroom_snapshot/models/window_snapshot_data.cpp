/*
 * Converts the panel layout to and from a JSON object, with the open states nested in an object of
 * their own, keyed by panel name.
 */
#include "core/classroom_snapshot/models/window_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson WindowSnapshotData::toJson() const {
  kit::OrderedJson panels = kit::OrderedJson::object();
  for (const auto& [name, open] : panelStates) panels[name.toStdString()] = open.toBool();
  kit::OrderedJson json = kit::OrderedJson::object();
  json["panelStates"] = std::move(panels);
  json["sidebarOpen"] = sidebarOpen;
  return json;
}

WindowSnapshotData WindowSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"window\"");
  WindowSnapshotData window{.sidebarOpen = boolean(json, "sidebarOpen", true)};
  // Without this member the map stays empty.
  if (const kit::OrderedJson* panels = object(json, "panelStates")) {
    for (const auto& [name, open] : panels->items()) {
      // Checked by hand because the panel names are data, not fixed keys that boolean() could look
      // up. A null state is refused here.
      if (!open.is_boolean()) throw SnapshotFormatError("a panel state in \"panelStates\" is not true or false");
      window.panelStates.insert(QString::fromStdString(name), open.get<bool>());
    }
  }
  return window;
}
