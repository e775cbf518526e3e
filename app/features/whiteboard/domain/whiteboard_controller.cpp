/*
 * Keeps the strokes of a whiteboard and its redo list as two stacks, the newest stroke last in the
 * first one. A stroke comes in through startStroke, extendStroke and endStroke, and undo and redo
 * move whole strokes between the stacks. A stroke takes its paint when it starts, so a later
 * change of tool, colour or width reaches only the strokes after it. The helpers at the top turn
 * strokes into flat records and back for the snapshot methods.
 */
#include "features/whiteboard/domain/whiteboard_controller.h"

#include "features/whiteboard/presentation/whiteboard_look.h"

#include <algorithm>
#include <utility>

namespace {

// Closer than this (squared, in logical pixels) to the last point, a pointer move adds nothing.
constexpr double kMinSquaredStep = 4.0;

QRgb withAlpha(QRgb color, int alpha) {
  return qRgba(qRed(color), qGreen(color), qBlue(color), alpha);
}

float paintWidth(double width) {
  return static_cast<float>(width);
}

// Flattens the points to x, y, x, y: (1, 2) and (3, 4) become 1, 2, 3, 4. The blend is not stored,
// as drawStroke derives it from the tool's name.
StrokeSnapshot strokeSnapshot(const DrawStroke& stroke) {
  StrokeSnapshot s;
  s.points.reserve(stroke.points.size() * 2);
  for (const DrawPoint& p : stroke.points) {
    s.points.append(p.position.x());
    s.points.append(p.position.y());
  }
  const StrokePaint& paint = stroke.paint();
  s.tool = whiteboardToolName(stroke.tool);
  // QRgb is unsigned, so widening keeps opaque colours positive: 0xFFFF0000 is stored as
  // 4294901760.
  s.color = static_cast<qint64>(paint.color);
  s.width = static_cast<double>(paint.width);
  return s;
}

// The colour keeps its low 32 bits, so 4294901760 gives 0xFFFF0000 again. An unknown tool name
// gives a pen stroke that inks.
DrawStroke drawStroke(const StrokeSnapshot& s) {
  const StrokePaint paint{
      .color = static_cast<QRgb>(static_cast<quint32>(s.color)),
      .width = paintWidth(s.width),
      .blend = s.tool == whiteboardToolName(WhiteboardTool::eraser) ? StrokePaint::Blend::clear
                                                                     : StrokePaint::Blend::normal};
  QList<QPointF> positions;
  positions.reserve(s.points.size() / 2);
  // A last value without its partner is no point.
  for (qsizetype i = 0; i + 1 < s.points.size(); i += 2) positions.append(QPointF(s.points[i], s.points[i + 1]));
  return DrawStroke::fromPositions(positions, paint, whiteboardToolFromName(s.tool).value_or(WhiteboardTool::pen));
}

}  // namespace

WhiteboardController::WhiteboardController(QObject* parent)
    : kit::NotifierBase(parent), m_color(WhiteboardInk::red) {}

WhiteboardController::~WhiteboardController() = default;

std::optional<DrawStroke> WhiteboardController::currentStroke() const {
  if (!m_drawing || m_strokes.isEmpty()) return std::nullopt;
  return m_strokes.last();
}

// The width set is a base that each tool scales: at 3.0 the pen and highlighter draw 3.0 wide, the
// pencil 1.8 and the eraser 9. The alpha of m_color is replaced, whatever it was.
StrokePaint WhiteboardController::_paintForTool() const {
  switch (m_tool) {
    case WhiteboardTool::pen:
      return {.color = withAlpha(m_color, 255), .width = paintWidth(m_width)};
    case WhiteboardTool::pencil:
      return {.color = withAlpha(m_color, 255), .width = paintWidth(0.6 * m_width)};
    case WhiteboardTool::highlighter:
      return {.color = withAlpha(m_color, 120), .width = paintWidth(m_width)};
    case WhiteboardTool::eraser:
      return {.color = qRgba(0, 0, 0, 0), .width = paintWidth(3 * m_width), .blend = StrokePaint::Blend::clear};
  }
  return {};
}

void WhiteboardController::startStroke(QPointF position) {
  // Strokes taken back earlier must not return on top of the new one.
  m_redo.clear();
  m_strokes.append(DrawStroke::fromPositions({position}, _paintForTool(), m_tool));
  m_drawing = true;
  emit changed();
}

void WhiteboardController::extendStroke(QPointF position) {
  if (!m_drawing || m_strokes.isEmpty()) return;
  DrawStroke& stroke = m_strokes.last();
  // Reading the last point relies on the stroke having one: startStroke gives it its first, and
  // the methods that remove or replace strokes end the drawing before they notify.
  const QPointF step = position - stroke.points.last().position;
  // The distance counts from the last point kept, so slow small moves still add up. A step of (1,
  // 1) gives 2 and is dropped; (2, 0) gives 4 and is kept.
  if (QPointF::dotProduct(step, step) < kMinSquaredStep) return;
  stroke.points.append(DrawPoint{position, stroke.points.last().paint});
  emit changed();
}

void WhiteboardController::endStroke() {
  _endDrawing();
}

void WhiteboardController::undo() {
  if (m_strokes.isEmpty()) return;
  // Taking the stroke in progress back also ends it: later moves must not draw into the redo list.
  _endDrawing();
  m_redo.append(m_strokes.takeLast());
  // An undo followed by a new stroke leaves the same stroke count, so only the revision tells a
  // cache that its content is out of date. It moves before changed(), so that listeners comparing
  // it see the new value.
  ++m_revision;
  emit changed();
}

void WhiteboardController::redo() {
  if (m_redo.isEmpty()) return;
  // The stroke in progress stays the last one only if nothing is put back after it.
  _endDrawing();
  // The stroke is added at the end, so a cache of the strokes before it still holds and the
  // revision stays.
  m_strokes.append(m_redo.takeLast());
  emit changed();
}

void WhiteboardController::clear() {
  m_strokes.clear();
  m_redo.clear();
  _endDrawing();
  ++m_revision;
  emit changed();
}

void WhiteboardController::setTool(WhiteboardTool tool) {
  m_tool = tool;
  emit changed();
}

void WhiteboardController::setColor(QRgb color) {
  m_color = color;
  if (m_tool == WhiteboardTool::eraser) m_tool = WhiteboardTool::pen;
  emit changed();
}

void WhiteboardController::setWidth(double width) {
  m_width = width;
  emit changed();
}

void WhiteboardController::restoreStrokes(QList<DrawStroke> strokes) {
  m_strokes = std::move(strokes);
  m_redo.clear();
  _endDrawing();
  ++m_revision;
  emit changed();
}

// Listeners are notified four times on the way: at the first, the new strokes are in place while
// tool, colour and width are still the old ones.
void WhiteboardController::restoreFromSnapshot(const WhiteboardSnapshotData& snapshot) {
  QList<DrawStroke> strokes;
  strokes.reserve(snapshot.strokes.size());
  for (const StrokeSnapshot& s : snapshot.strokes) strokes.append(drawStroke(s));
  restoreStrokes(std::move(strokes));
  setTool(whiteboardToolFromName(snapshot.tool).value_or(WhiteboardTool::pen));
  setColor(static_cast<QRgb>(static_cast<quint32>(snapshot.color)));
  setWidth(snapshot.width);
}

WhiteboardSnapshotData WhiteboardController::toSnapshot(qsizetype maxStrokes) const {
  WhiteboardSnapshotData data{.tool = whiteboardToolName(m_tool),
                              .color = static_cast<qint64>(m_color),
                              .width = m_width,
                              .undoStackDepth = static_cast<int>(m_redo.size())};
  // A negative limit counts as 0. With 600 strokes and a limit of 500, strokes 0 to 499 are taken.
  const qsizetype n = std::min(m_strokes.size(), std::max<qsizetype>(maxStrokes, 0));
  data.strokes.reserve(n);
  for (qsizetype i = 0; i < n; ++i) data.strokes.append(strokeSnapshot(m_strokes[i]));
  return data;
}
