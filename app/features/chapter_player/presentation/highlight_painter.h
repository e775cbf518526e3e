#pragma once

#include "features/chapter_player/runtime/state/runtime_state.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

// What the overlay draws from: the frame and the viewer's layout at the time.
struct HighlightPaintInputs {
  std::shared_ptr<const HighlightFrame> frame{};
  double scrollOffset = 0;
  double zoom = 1;
  QSizeF viewport{};
  double pageWidth = 0;
  double pageHeight = 0;

  bool operator==(const HighlightPaintInputs&) const = default;
};

// The rectangles as drawn, on the screen, already grown by their margins.
struct HighlightShapes {
  QList<QRectF> sentences{};
  std::optional<QRectF> formula{};
  std::optional<QRectF> diagram{};
  std::optional<QRectF> word{};

  bool empty() const { return sentences.isEmpty() && !formula && !diagram && !word; }
};

// The highlight drawn over the whole PDF area: the spoken word, its sentence, the current formula and
// diagram. It lets every pointer input through to the viewer below.
class HighlightPainter : public QWidget {
  Q_OBJECT
 public:
  explicit HighlightPainter(QWidget* parent = nullptr);

  // Draws again only when something it draws from differs from the last drawing's.
  void setInputs(HighlightPaintInputs inputs);
  const HighlightPaintInputs& inputs() const { return m_inputs; }
  // Nothing while the page width is not above 0 (the PDF not measured yet).
  static HighlightShapes shapesFor(const HighlightPaintInputs& inputs);
  HighlightShapes shapes() const { return shapesFor(m_inputs); }
  int repaintsAsked() const { return m_repaintsAsked; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HighlightPaintInputs m_inputs;
  int m_repaintsAsked = 0;
};
