#pragma once

#include "features/whiteboard/domain/draw_stroke.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QSize>

class QPainter;
class WhiteboardController;

// Paints one stroke with its own paint: a filled dot for a single point (its width across, 3 for a
// width of 0 or less), else straight segments through its points. A clearing paint clears what lies
// under it in the painter's device, so it is only ever used on an offscreen layer.
void paintWhiteboardStroke(QPainter& painter, const DrawStroke& stroke);

// The drawing surface's paint: the background, the completed strokes and the stroke in progress.
//
// The completed strokes are kept as one cached layer image, drawn again in full only when strokes are
// taken away or replaced, or the size changes; strokes added at the end are painted onto it. Erasing
// strokes clear ink inside that layer only, never the background or what shows through a transparent
// one. A stroke in progress is painted alone over the layer; an erasure in progress is applied to a copy
// of the layer, so that it shows while it is drawn.
class WhiteboardLayers {
 public:
  // What was painted since the layers were made.
  struct Stats {
    int completedRepaints = 0;  // the completed layer drawn again from its first stroke
    int completedAdditions = 0;  // strokes painted onto the cached completed layer
    int liveFrames = 0;          // frames that painted a stroke in progress over the cached layer
    int erasingFrames = 0;       // frames that applied an erasure in progress to the layer
  };

  // Paints a surface of `size` logical pixels (device pixel ratio `dpr`) for `controller`'s strokes;
  // `area` is the part that needs it (the whole surface when empty), outside which nothing is promised.
  void paint(QPainter& painter, const WhiteboardController& controller, QSize size, qreal dpr,
             QRgb background, QRect area = {});

  const Stats& stats() const { return m_stats; }

 private:
  void _updateCompleted(const QList<DrawStroke>& strokes, qsizetype count, quint64 revision, QSize size,
                        qreal dpr);

  QImage m_completed;
  qsizetype m_completedCount = 0;
  quint64 m_completedRevision = 0;
  Stats m_stats;
};
