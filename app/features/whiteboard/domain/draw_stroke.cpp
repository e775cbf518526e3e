/*
 * Maps the drawing tools to and from their stored texts through one table, and builds strokes
 * whose points all refer to a single paint held by shared pointer.
 */
#include "features/whiteboard/domain/draw_stroke.h"

#include <array>

namespace {

// The order must match the enumerators of WhiteboardTool, because both lookups use the
// enumerator's value as the index: highlighter is 2, and names[2] is its text.
const std::array<QString, 4>& whiteboardToolNames() {
  static const std::array<QString, 4> names{QStringLiteral("pen"), QStringLiteral("pencil"),
                                            QStringLiteral("highlighter"), QStringLiteral("eraser")};
  return names;
}

}  // namespace

QString whiteboardToolName(WhiteboardTool tool) {
  return whiteboardToolNames().at(static_cast<size_t>(tool));
}

std::optional<WhiteboardTool> whiteboardToolFromName(const QString& name) {
  const auto& names = whiteboardToolNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<WhiteboardTool>(i);
  }
  return std::nullopt;
}

DrawStroke DrawStroke::fromPositions(const QList<QPointF>& positions, StrokePaint paint, WhiteboardTool tool) {
  const auto shared = std::make_shared<const StrokePaint>(paint);
  DrawStroke stroke{.tool = tool, .strokePaint = shared};
  stroke.points.reserve(positions.size());
  for (const QPointF& p : positions) stroke.points.append(DrawPoint{p, shared});
  return stroke;
}

const StrokePaint& DrawStroke::paint() const {
  // Static, so the reference handed out stays valid after the call.
  static const StrokePaint fallback{};
  if (strokePaint) return *strokePaint;
  if (!points.isEmpty() && points.first().paint) return *points.first().paint;
  return fallback;
}
