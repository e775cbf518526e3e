/*
 * Turns a highlight frame into rounded shapes on a see-through overlay. setInputs() stores the
 * inputs and asks for a repaint when they differ; paintEvent() then derives the shapes afresh from
 * the stored inputs through shapesFor(), so no geometry is kept between paints. shapesFor() is
 * static and depends on its argument alone.
 */
#include "features/chapter_player/presentation/highlight_painter.h"

#include "features/chapter_player/presentation/chapter_player_look.h"
#include "features/chapter_player/runtime/sync/page_sync_service.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// An empty result from the sync service is passed on, and the caller then leaves that shape out.
// Growing by 1.5 turns a 100 by 20 rectangle into 103 by 23.
std::optional<QRectF> grownScreenRect(const HighlightPaintInputs& in, int page, const PkgRect& rect, double grow) {
  const auto screen = PageSyncService::screenRectFor(page, rect, in.viewport, in.pageHeight, in.pageWidth,
                                                     in.scrollOffset, in.zoom);
  if (!screen) return std::nullopt;
  return screen->adjusted(-grow, -grow, grow, grow);
}

void fillRounded(QPainter& p, const QRectF& r, qreal radius, QRgb ink, qreal opacity) {
  QColor c = QColor::fromRgba(ink);
  // The opacity scales the ink's own alpha instead of replacing it: alpha 0.5 at opacity 0.4 gives
  // 0.2.
  c.setAlphaF(c.alphaF() * opacity);
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  p.fillPath(path, c);
}

void outlineRounded(QPainter& p, const QRectF& r, qreal radius, QRgb ink) {
  p.setPen(QPen(QColor::fromRgba(ink), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, radius, radius);
}

}  // namespace

HighlightPainter::HighlightPainter(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("chapterHighlightOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void HighlightPainter::setInputs(HighlightPaintInputs inputs) {
  // Frames compare by pointer, so a new frame object with equal contents still counts as a change.
  if (inputs == m_inputs) return;
  m_inputs = std::move(inputs);
  ++m_repaintsAsked;
  update();
}

HighlightShapes HighlightPainter::shapesFor(const HighlightPaintInputs& in) {
  HighlightShapes shapes;
  // Written as a negation so that a NaN width is turned away too.
  if (!in.frame || !(in.pageWidth > 0)) return shapes;
  const HighlightFrame& f = *in.frame;
  for (const PkgRect& r : f.sentenceRects) {
    if (auto s = grownScreenRect(in, f.page, r, 1.5)) shapes.sentences.append(*s);
  }
  if (f.formulaRect) shapes.formula = grownScreenRect(in, f.page, *f.formulaRect, 3);
  if (f.diagramRect) shapes.diagram = grownScreenRect(in, f.page, *f.diagramRect, 3);
  if (f.wordRect) shapes.word = grownScreenRect(in, f.page, *f.wordRect, 2);
  return shapes;
}

void HighlightPainter::paintEvent(QPaintEvent*) {
  const HighlightShapes shapes = this->shapes();
  if (shapes.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Sentences go first so that the word's fill lies on top of its sentence.
  for (const QRectF& r : shapes.sentences) fillRounded(p, r, 3, ChapterPlayerInk::sentence, ChapterPlayerInk::sentenceOpacity);
  if (shapes.formula) outlineRounded(p, *shapes.formula, 6, ChapterPlayerInk::formula);
  if (shapes.diagram) outlineRounded(p, *shapes.diagram, 6, ChapterPlayerInk::diagram);
  if (shapes.word) fillRounded(p, *shapes.word, 4, ChapterPlayerInk::word, ChapterPlayerInk::wordOpacity);
}
