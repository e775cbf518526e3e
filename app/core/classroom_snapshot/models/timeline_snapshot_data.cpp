/*
 * Turns the timeline position into a JSON object and back. Absent optionals are written as null,
 * and the optional readers take null as absent, so an unset id does not come back as an empty
 * text.
 */
#include "core/classroom_snapshot/models/timeline_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson TimelineSnapshotData::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson json = kit::OrderedJson::object();
  json["currentPage"] = currentPage;
  json["paragraphId"] = fromOptionalText(paragraphId);
  json["sentenceId"] = fromOptionalText(sentenceId);
  json["wordId"] = fromOptionalText(wordId);
  json["formulaHighlightId"] = fromOptionalText(formulaHighlightId);
  json["diagramHighlightId"] = fromOptionalText(diagramHighlightId);
  json["scrollY"] = fromOptionalReal(scrollY);
  json["zoomLevel"] = fromOptionalReal(zoomLevel);
  return json;
}

TimelineSnapshotData TimelineSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"timeline\"");
  // Designated initialisers must follow the order of the struct's fields. They also run in that
  // order, so with several bad members the first one is reported. The fallback 1 has to match the
  // default of currentPage.
  return {.currentPage = integer(json, "currentPage", 1),
          .paragraphId = optionalText(json, "paragraphId"),
          .sentenceId = optionalText(json, "sentenceId"),
          .wordId = optionalText(json, "wordId"),
          .formulaHighlightId = optionalText(json, "formulaHighlightId"),
          .diagramHighlightId = optionalText(json, "diagramHighlightId"),
          .scrollY = optionalReal(json, "scrollY"),
          .zoomLevel = optionalReal(json, "zoomLevel")};
}
