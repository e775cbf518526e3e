/*
 * Converts a whiteboard drawing to and from JSON on two levels: the board hands each stroke to
 * StrokeSnapshot in list order, and a stroke keeps its points as one flat array of numbers.
 * Reading is all or nothing, because an error thrown for a single point or stroke leaves the
 * board's fromJson uncaught and no partial drawing is returned.
 */
#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"

#include "core/classroom_snapshot/models/snapshot_json_fields.h"

#include <nlohmann/json.hpp>

kit::OrderedJson StrokeSnapshot::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson flat = kit::OrderedJson::array();
  // Fills the JSON array's own vector, so that room for all points is reserved once. The reference
  // is not to be used after `flat` is moved below.
  auto& values = flat.get_ref<kit::OrderedJson::array_t&>();
  values.reserve(static_cast<size_t>(points.size()));
  for (double p : points) values.emplace_back(p);
  kit::OrderedJson json = kit::OrderedJson::object();
  json["points"] = std::move(flat);
  json["tool"] = fromText(tool);
  json["color"] = color;
  json["width"] = fromReal(width);
  return json;
}

StrokeSnapshot StrokeSnapshot::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "a stroke");
  // `points` is left out and starts empty. The colour needs 64 bits: its default 4278190080 is
  // above the int maximum of 2147483647.
  StrokeSnapshot stroke{.tool = text(json, "tool", QStringLiteral("pen")),
                        .color = integer64(json, "color", kSnapshotDefaultColor),
                        .width = real(json, "width", 3.0)};
  if (const kit::OrderedJson* flat = array(json, "points")) {
    stroke.points.reserve(static_cast<qsizetype>(flat->size()));
    for (const kit::OrderedJson& p : *flat) {
      // A null in the list is refused, unlike a null member, which counts as not given.
      if (!p.is_number()) throw SnapshotFormatError("a stroke point is not a number");
      stroke.points.append(p.get<double>());
    }
  }
  return stroke;
}

kit::OrderedJson WhiteboardSnapshotData::toJson() const {
  using namespace snapshot_json;
  kit::OrderedJson list = kit::OrderedJson::array();
  auto& values = list.get_ref<kit::OrderedJson::array_t&>();
  values.reserve(static_cast<size_t>(strokes.size()));
  for (const StrokeSnapshot& s : strokes) values.push_back(s.toJson());
  kit::OrderedJson json = kit::OrderedJson::object();
  // Moved to avoid copying every stroke with its points.
  json["strokes"] = std::move(list);
  json["tool"] = fromText(tool);
  json["color"] = color;
  json["width"] = fromReal(width);
  json["undoStackDepth"] = undoStackDepth;
  return json;
}

WhiteboardSnapshotData WhiteboardSnapshotData::fromJson(const kit::OrderedJson& json) {
  using namespace snapshot_json;
  requireObject(json, "\"whiteboard\"");
  WhiteboardSnapshotData board{.tool = text(json, "tool", QStringLiteral("pen")),
                               .color = integer64(json, "color", kSnapshotDefaultColor),
                               .width = real(json, "width", 3.0),
                               .undoStackDepth = integer(json, "undoStackDepth", 0)};
  // A missing or null list leaves a board without strokes.
  if (const kit::OrderedJson* list = array(json, "strokes")) {
    board.strokes.reserve(static_cast<qsizetype>(list->size()));
    for (const kit::OrderedJson& s : *list) board.strokes.append(StrokeSnapshot::fromJson(s));
  }
  return board;
}
