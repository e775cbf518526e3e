/*
 * Paints a whiteboard from a cached image of its finished strokes, with the stroke in progress
 * added on each paint. paint() first brings that image up to date through _updateCompleted, then
 * lays it over the background. The image holds ink on transparency and never the background, so an
 * erasing stroke can clear pixels in it and let the background show. Cached and live strokes both
 * go through paintWhiteboardStroke and so look alike.
 */
#include "features/whiteboard/presentation/whiteboard_layers.h"

#include "features/whiteboard/domain/whiteboard_controller.h"
#include "core/theme/app_tokens.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>

namespace {

// A dot for a stroke that never moved; a width of 0 or less would draw nothing.
constexpr qreal kZeroWidthDot = 3.0;
// The mitre limit strokes are joined with.
constexpr qreal kMiterLimit = 4.0;

// The image is sized in device pixels, 800 x 600 for a 400 x 300 surface at ratio 2, while its
// ratio lets strokes be painted in logical coordinates. The fill is needed because a new QImage
// starts with undefined pixels.
QImage blankLayer(QSize size, qreal dpr) {
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(AppColors::color(AppColors::transparent));
  return image;
}

void beginStrokePainting(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
}

}  // namespace

// Leaves the painter in SourceOver mode, whatever mode it had before, so a clearing stroke does
// not affect what is painted next.
void paintWhiteboardStroke(QPainter& painter, const DrawStroke& stroke) {
  if (stroke.points.isEmpty()) return;
  const StrokePaint& paint = stroke.paint();
  painter.setCompositionMode(paint.clears() ? QPainter::CompositionMode_Clear
                                            : QPainter::CompositionMode_SourceOver);
  const QColor color = QColor::fromRgba(paint.color);
  // One point makes no line segment, so it is drawn as a filled circle: a width of 6 gives a
  // radius of 3.
  if (stroke.points.size() == 1) {
    const qreal diameter = paint.width > 0 ? static_cast<qreal>(paint.width) : kZeroWidthDot;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(stroke.points.first().position, diameter / 2, diameter / 2);
  } else {
    QPen pen(color, static_cast<qreal>(paint.width), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(kMiterLimit);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPolygonF line;
    line.reserve(stroke.points.size());
    for (const DrawPoint& p : stroke.points) line.append(p.position);
    painter.drawPolyline(line);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WhiteboardLayers::_updateCompleted(const QList<DrawStroke>& strokes, qsizetype count, quint64 revision,
                                        QSize size, qreal dpr) {
  const bool sameImage = !m_completed.isNull() && m_completed.size() == size * dpr &&
                         qFuzzyCompare(m_completed.devicePixelRatio(), dpr);
  if (sameImage && revision == m_completedRevision && count == m_completedCount) return;
  qsizetype from = m_completedCount;
  // Ink cannot be taken out of the image again, so fewer strokes, a new revision or another size
  // or ratio mean painting from stroke 0. Otherwise, with 5 strokes cached and a count of 6, only
  // stroke 5 is added.
  if (!sameImage || revision != m_completedRevision || count < m_completedCount) {
    m_completed = blankLayer(size, dpr);
    from = 0;
    ++m_stats.completedRepaints;
  } else {
    m_stats.completedAdditions += static_cast<int>(count - from);
  }
  QPainter layer(&m_completed);
  beginStrokePainting(layer);
  for (qsizetype i = from; i < count; ++i) paintWhiteboardStroke(layer, strokes[i]);
  m_completedCount = count;
  m_completedRevision = revision;
}

void WhiteboardLayers::paint(QPainter& painter, const WhiteboardController& controller, QSize size, qreal dpr,
                             QRgb background, QRect area) {
  if (size.isEmpty()) return;
  const QList<DrawStroke> strokes = controller.strokes();
  const bool drawing = controller.isDrawing() && !strokes.isEmpty();
  // The stroke in progress stays out of the cache because it still grows; once it ends, the next
  // paint adds it.
  const qsizetype completed = drawing ? strokes.size() - 1 : strokes.size();
  _updateCompleted(strokes, completed, controller.strokeListRevision(), size, dpr);
  const QRect surface(QPoint(0, 0), size);
  // An empty area asks for the whole surface, while one that lies outside the surface paints
  // nothing.
  area = area.isEmpty() ? surface : area & surface;
  if (area.isEmpty()) return;

  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (qAlpha(background) != 0) painter.fillRect(area, QColor::fromRgba(background));
  // Clearing directly on the target would remove the background along with the ink.
  if (drawing && strokes.last().paint().clears()) {
    // The erasure in progress works on a copy of the part that is painted: the cached layer keeps the
    // ink until the stroke ends.
    const QRect device = QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr).toAlignedRect() &
                         m_completed.rect();
    QImage erased = m_completed.copy(device);
    erased.setDevicePixelRatio(dpr);
    {
      QPainter layer(&erased);
      beginStrokePainting(layer);
      // The offset comes from the device rectangle, which was rounded outwards, and not from the
      // area. At ratio 1.5 an area starting at x = 5 maps to 7.5, and the copy starts at 7; using
      // 5 would shift the picture slightly.
      layer.translate(-QPointF(device.topLeft()) / dpr);
      paintWhiteboardStroke(layer, strokes.last());
    }
    painter.drawImage(QPointF(device.topLeft()) / dpr, erased);
    ++m_stats.erasingFrames;
  } else {
    // The source rectangle is in the image's own pixels: an area at (10, 20) is read from (20, 40)
    // at ratio 2.
    painter.drawImage(QRectF(area), m_completed,
                      QRectF(QPointF(area.topLeft()) * dpr, QSizeF(area.size()) * dpr));
    if (drawing) {
      // The whole stroke is drawn again, so it is held to the area just refilled. Elsewhere,
      // translucent ink would be laid over its earlier painting and darken.
      painter.setClipRect(area, Qt::IntersectClip);
      beginStrokePainting(painter);
      paintWhiteboardStroke(painter, strokes.last());
      ++m_stats.liveFrames;
    }
  }
  painter.restore();
}
