/*
 * Converts the voice position to and from a JSON object, reading each member with the
 * snapshot_json function for its type.
 */
#include "core/classroom_snapshot/models/voice_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson VoiceSnapshotData::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson json = kit::OrderedJson::object();
  json["sentenceIndex"] = sentenceIndex;
  json["positionInClipMs"] = positionInClipMs;
  json["speed"] = fromReal(speed);
  json["isPaused"] = isPaused;
  json["playbackStatus"] = fromText(playbackStatus);
  return json;
}

VoiceSnapshotData VoiceSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"voice\"");
  // The fallbacks repeat the struct's defaults and must change together with them. playbackStatus
  // is taken as it stands, without a comparison against the known status names.
  return {.sentenceIndex = integer(json, "sentenceIndex", 0),
          .positionInClipMs = integer64(json, "positionInClipMs", 0),
          .speed = real(json, "speed", 1.0),
          .isPaused = boolean(json, "isPaused", false),
          .playbackStatus = text(json, "playbackStatus", QStringLiteral("idle"))};
}
