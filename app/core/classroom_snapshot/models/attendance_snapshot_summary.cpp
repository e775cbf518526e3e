/*
 * Converts the attendance figures to and from JSON. The snapshot's checksum is computed over this
 * output, so renaming, adding or reordering keys in toJson stops records already stored from
 * verifying.
 */
#include "core/classroom_snapshot/models/attendance_snapshot_summary.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson AttendanceSnapshotSummary::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson json = kit::OrderedJson::object();
  json["className"] = fromOptionalText(className);
  json["presentCount"] = presentCount;
  json["totalMarked"] = totalMarked;
  json["submitted"] = submitted;
  return json;
}

AttendanceSnapshotSummary AttendanceSnapshotSummary::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"attendance\"");
  // Missing figures read as 0 and a missing flag as not submitted.
  return {.className = optionalText(json, "className"),
          .presentCount = integer(json, "presentCount", 0),
          .totalMarked = integer(json, "totalMarked", 0),
          .submitted = boolean(json, "submitted", false)};
}
