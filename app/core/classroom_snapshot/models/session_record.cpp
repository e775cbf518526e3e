/*
 * Converts one history entry to and from a JSON object of eight text members. The keys are spelled
 * out separately in toJson and fromJson, so a key changed in only one of them makes that member
 * silently read back as empty.
 */
#include "core/classroom_snapshot/models/session_record.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson SessionRecord::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson json = kit::OrderedJson::object();
  json["sessionId"] = fromText(sessionId);
  json["teacherId"] = fromText(teacherId);
  json["teacherName"] = fromText(teacherName);
  json["className"] = fromText(className);
  json["subject"] = fromText(subject);
  json["chapter"] = fromText(chapter);
  json["startedAtIso"] = fromText(startedAtIso);
  json["lastSavedAtIso"] = fromText(lastSavedAtIso);
  return json;
}

SessionRecord SessionRecord::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  // Checked first so that the error names a session record; text() would otherwise fail with the
  // general message of member().
  requireObject(json, "a session record");
  return {.sessionId = text(json, "sessionId"),
          .teacherId = text(json, "teacherId"),
          .teacherName = text(json, "teacherName"),
          .className = text(json, "className"),
          .subject = text(json, "subject"),
          .chapter = text(json, "chapter"),
          .startedAtIso = text(json, "startedAtIso"),
          .lastSavedAtIso = text(json, "lastSavedAtIso")};
}
