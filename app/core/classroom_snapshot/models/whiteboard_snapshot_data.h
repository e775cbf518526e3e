#pragma once

#include "kit/json.h"

#include <QList>
#include <QString>

// Opaque black, the colour of a stroke or a board that names none.
inline constexpr qint64 kSnapshotDefaultColor = 4278190080;  // 0xFF000000

// A paint keeps its stroke width in single precision; a stroke carries that value widened to double,
// so the pencil's 0.6 x 3 is kept as 1.7999999523162842, not 1.8.
inline double singlePrecisionWidth(double width) {
  return static_cast<double>(static_cast<float>(width));
}

// One stroke of the whiteboard.
struct StrokeSnapshot {
  QList<double> points{};  // x0, y0, x1, y1, ... in the board's logical pixels
  QString tool = QStringLiteral("pen");
  qint64 color = kSnapshotDefaultColor;  // 32-bit ARGB
  double width = 3.0;                    // the paint's width, the tool's factor already applied

  kit::OrderedJson toJson() const;
  // Every point must be a number; a member of another JSON type throws snapshot_json::SnapshotFormatError.
  static StrokeSnapshot fromJson(const kit::OrderedJson& json);

  bool operator==(const StrokeSnapshot&) const = default;
};

// A drawing and the board's current tool; what a whiteboard publishes while it is drawn on, and the
// argument of the whiteboard page.
struct WhiteboardSnapshotData {
  QList<StrokeSnapshot> strokes{};  // oldest first
  QString tool = QStringLiteral("pen");
  qint64 color = kSnapshotDefaultColor;
  double width = 3.0;
  int undoStackDepth = 0;  // strokes on the redo list; a restore does not use it

  // Every member, in this order.
  kit::OrderedJson toJson() const;
  // Missing or null members take the defaults above; every stroke must be an object. A member of another
  // JSON type throws snapshot_json::SnapshotFormatError.
  static WhiteboardSnapshotData fromJson(const kit::OrderedJson& json);

  bool operator==(const WhiteboardSnapshotData&) const = default;
};
