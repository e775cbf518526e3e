#pragma once

#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"
#include "features/whiteboard/domain/draw_stroke.h"
#include "kit/notifier.h"

#include <QList>
#include <QPointF>
#include <QRgb>

#include <optional>

// The most strokes a live drawing handed to the classroom state carries (the oldest ones).
inline constexpr qsizetype kWhiteboardLiveSnapshotStrokes = 500;

// The stroke model of one whiteboard: tool, colour and width, the strokes with their redo list, and the
// stroke being drawn. Emits changed() after each change (the exceptions are named below). Owners that lay
// a pen layer over their content keep their own controller, which outlives the layer.
class WhiteboardController : public kit::NotifierBase {
  Q_OBJECT
 public:
  explicit WhiteboardController(QObject* parent = nullptr);
  ~WhiteboardController() override;

  WhiteboardTool tool() const { return m_tool; }
  QRgb color() const { return m_color; }
  double width() const { return m_width; }

  // Every stroke in drawing order, the one being drawn included (a copy).
  QList<DrawStroke> strokes() const { return m_strokes; }
  qsizetype strokeCount() const { return m_strokes.size(); }
  // Strokes taken back by undo, the most recent last (a copy).
  QList<DrawStroke> redoStrokes() const { return m_redo; }
  qsizetype redoCount() const { return m_redo.size(); }
  // The stroke being drawn, always the last of strokes(); none between strokes.
  std::optional<DrawStroke> currentStroke() const;
  bool isDrawing() const { return m_drawing; }
  // Moves on whenever strokes are taken away or replaced (undo, clear, a restore), never when one is
  // added or extended: a cache of the first N strokes stays valid while it stays the same.
  quint64 strokeListRevision() const { return m_revision; }

  // Starts a stroke of one point with the paint of the current tool; empties the redo list.
  void startStroke(QPointF position);
  // Adds a point to the stroke being drawn; one closer than 2 px to its last point is dropped without
  // a notification, and so is any point while no stroke is drawn.
  void extendStroke(QPointF position);
  // Ends the stroke being drawn. No notification.
  void endStroke();
  // Takes the last stroke back onto the redo list (nothing, and no notification, without strokes).
  void undo();
  // Puts the last stroke of the redo list back (nothing, and no notification, when it is empty).
  void redo();
  // Empties the strokes and the redo list; it cannot be undone.
  void clear();

  void setTool(WhiteboardTool tool);
  // A colour also leaves the eraser for the pen.
  void setColor(QRgb color);
  void setWidth(double width);

  // The strokes become `strokes`; the redo list is emptied and no stroke is drawn.
  void restoreStrokes(QList<DrawStroke> strokes);
  // A stored drawing: its strokes (widths as stored, the tool's factor already applied), then its tool
  // (the pen for a name that is none), colour and width, in this order, each with its notification.
  void restoreFromSnapshot(const WhiteboardSnapshotData& snapshot);

  // The drawing as a stored record: the oldest `maxStrokes` strokes, the tool, colour and width, and the
  // depth of the redo list.
  WhiteboardSnapshotData toSnapshot(qsizetype maxStrokes = kWhiteboardLiveSnapshotStrokes) const;

 private:
  StrokePaint _paintForTool() const;
  void _endDrawing() { m_drawing = false; }

  WhiteboardTool m_tool = WhiteboardTool::pen;
  QRgb m_color;
  double m_width = 3.0;
  QList<DrawStroke> m_strokes;
  QList<DrawStroke> m_redo;
  bool m_drawing = false;
  quint64 m_revision = 0;
};
