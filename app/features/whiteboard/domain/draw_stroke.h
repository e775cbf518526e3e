#pragma once

#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>

#include <memory>
#include <optional>

// The drawing tools, in toolbar order. Their names are the tool texts of stored drawings.
enum class WhiteboardTool { pen, pencil, highlighter, eraser };

// "pen", "pencil", "highlighter" or "eraser".
QString whiteboardToolName(WhiteboardTool tool);
// The tool of that exact name; none for any other text.
std::optional<WhiteboardTool> whiteboardToolFromName(const QString& name);

// How one stroke is drawn. Every stroke is an outline with round caps and mitre joins; what differs is
// the colour, the width and whether it inks or clears.
struct StrokePaint {
  enum class Blend { normal, clear };

  QRgb color = qRgb(0, 0, 0);  // 32-bit ARGB
  float width = 3.0F;       // logical pixels; a paint holds its width in single precision
  Blend blend = Blend::normal;

  bool clears() const { return blend == Blend::clear; }
  bool operator==(const StrokePaint&) const = default;
};

// One point of a stroke, in the surface's logical pixels (origin at its top-left corner). The points
// of a stroke share the one paint made when the stroke started.
struct DrawPoint {
  QPointF position;
  std::shared_ptr<const StrokePaint> paint;
};

// A stroke: its points in drawing order and the tool it was drawn with. A stroke drawn on the surface
// always has a point; one restored from a drawing may have none, keeps its paint and is not painted.
struct DrawStroke {
  QList<DrawPoint> points;
  WhiteboardTool tool = WhiteboardTool::pen;
  // The paint the points share; when null, the first point's paint stands for the stroke's.
  std::shared_ptr<const StrokePaint> strokePaint{};

  // A stroke of `positions` sharing one paint.
  static DrawStroke fromPositions(const QList<QPointF>& positions, StrokePaint paint,
                                  WhiteboardTool tool = WhiteboardTool::pen);

  // The stroke's paint (the default paint when it has none at all).
  const StrokePaint& paint() const;
  qsizetype size() const { return points.size(); }
  bool isEmpty() const { return points.isEmpty(); }
};
