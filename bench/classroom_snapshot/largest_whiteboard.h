#pragma once

// The largest drawing a whiteboard hands on: 500 strokes of 100 points each, coordinates as a finger
// leaves them on a scaled board (fractions with long shortest texts), pencil strokes among them.
#include "core/classroom_snapshot/models/whiteboard_snapshot_data.h"

inline WhiteboardSnapshotData largestWhiteboard() {
  WhiteboardSnapshotData board;
  board.strokes.reserve(500);
  for (int i = 0; i < 500; ++i) {
    StrokeSnapshot stroke{.tool = i % 3 == 0 ? QStringLiteral("pencil") : QStringLiteral("pen"),
                          .color = 4278190080 + i,
                          .width = singlePrecisionWidth(i % 3 == 0 ? 0.6 * 3.0 : 3.0)};
    stroke.points.reserve(200);
    for (int j = 0; j < 100; ++j) {
      stroke.points.append(100.0 + i * 1.7 + j * 0.37 / 3.0);
      stroke.points.append(80.0 + j * 2.3 / 7.0 + i * 0.9);
    }
    board.strokes.append(std::move(stroke));
  }
  return board;
}
