/*
 * Converts the record of the last camera use to and from JSON. The time is carried as plain text
 * and not parsed, so it is written back exactly as it was read.
 */
#include "core/classroom_snapshot/models/camera_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson CameraSnapshotData::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson json = kit::OrderedJson::object();
  json["lastContext"] = fromOptionalText(lastContext);
  json["lastUsedIso"] = fromOptionalText(lastUsedIso);
  return json;
}

CameraSnapshotData CameraSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"camera\"");
  return {.lastContext = optionalText(json, "lastContext"), .lastUsedIso = optionalText(json, "lastUsedIso")};
}
