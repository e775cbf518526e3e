#include "features/whiteboard/presentation/digital_whiteboard.h"

#include "core/classroom_snapshot/registries/live_widget_registry_notifier.h"
#include "core/logging/app_logger.h"
#include "core/theme/app_tokens.h"
#include "features/whiteboard/presentation/whiteboard_layers.h"
#include "features/whiteboard/presentation/whiteboard_look.h"
#include "features/whiteboard/presentation/whiteboard_toolbar.h"
#include "kit/provider.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>
#include <QVBoxLayout>

#include <chrono>

namespace {

// Quiet needed before the drawing is handed to the classroom state.
constexpr std::chrono::milliseconds kLiveSnapshotQuiet{350};
constexpr qreal kSurfaceRadius = AppRadius::m;

// The area a stroke's points from `from` on cover, with room for its caps and the edge's smoothing.
QRectF strokeTail(const DrawStroke& stroke, qsizetype from) {
  // By its corners: QRectF::united passes over empty rectangles, and a point is one.
  const qsizetype first = std::max<qsizetype>(from, 0);
  if (first >= stroke.points.size()) return {};
  QPointF low = stroke.points[first].position;
  QPointF high = low;
  for (qsizetype i = first + 1; i < stroke.points.size(); ++i) {
    const QPointF p = stroke.points[i].position;
    low = QPointF(std::min(low.x(), p.x()), std::min(low.y(), p.y()));
    high = QPointF(std::max(high.x(), p.x()), std::max(high.y(), p.y()));
  }
  const qreal reach = std::max<qreal>(stroke.paint().width, 3.0) / 2 + 2;
  return QRectF(low, high).adjusted(-reach, -reach, reach, reach);
}

}  // namespace

// The drawing surface: paints the layers, turns drags into strokes, and repaints no more than what the
// stroke in progress added.
class DigitalWhiteboard::Surface : public QWidget {
 public:
  Surface(DigitalWhiteboard* board, QRgb background) : QWidget(board), m_board(board), m_background(background) {
    setObjectName(QStringLiteral("whiteboardSurface"));
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  const WhiteboardLayers& layers() const { return m_layers; }

  void controllerChanged() {
    WhiteboardController* c = m_board->controller();
    if (!c) {
      update();
      return;
    }
    const qsizetype count = c->strokeCount();
    const bool drawing = c->isDrawing() && count > 0;
    const qsizetype points = drawing ? c->strokes().last().size() : 0;
    const bool sameStroke = drawing && m_wasDrawing && count == m_lastCount &&
                            c->strokeListRevision() == m_lastRevision && points >= m_lastPoints;
    if (sameStroke) {
      // Only the new segment changed: the rest of the surface is the cached layer as it was.
      update(strokeTail(c->strokes().last(), m_lastPoints - 1).toAlignedRect());
    } else {
      update();
    }
    m_wasDrawing = drawing;
    m_lastCount = count;
    m_lastPoints = points;
    m_lastRevision = c->strokeListRevision();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // The rounded clip costs a mask over the whole surface; a repaint away from the corners skips it.
    if (touchesCorner(event->rect())) {
      QPainterPath rounded;
      rounded.addRoundedRect(QRectF(rect()), kSurfaceRadius, kSurfaceRadius);
      painter.setClipPath(rounded, Qt::IntersectClip);
    }
    if (WhiteboardController* c = m_board->controller()) {
      m_layers.paint(painter, *c, size(), devicePixelRatioF(), m_background, event->rect());
    } else if (qAlpha(m_background) != 0) {
      painter.fillRect(event->rect(), QColor::fromRgba(m_background));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    WhiteboardController* c = m_board->controller();
    if (!c || event->button() != Qt::LeftButton) {
      QWidget::mousePressEvent(event);
      return;
    }
    m_dragging = true;
    c->startStroke(event->position());
    event->accept();
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    WhiteboardController* c = m_board->controller();
    if (!m_dragging || !c) {
      QWidget::mouseMoveEvent(event);
      return;
    }
    c->extendStroke(event->position());
    event->accept();
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    WhiteboardController* c = m_board->controller();
    if (!m_dragging || event->button() != Qt::LeftButton) {
      QWidget::mouseReleaseEvent(event);
      return;
    }
    m_dragging = false;
    if (c) c->endStroke();
    event->accept();
  }

 private:
  bool touchesCorner(const QRect& area) const {
    const int c = qCeil(kSurfaceRadius);
    const QSize square(c, c);
    for (const QPoint& origin : {QPoint(0, 0), QPoint(width() - c, 0), QPoint(0, height() - c),
                                 QPoint(width() - c, height() - c)}) {
      if (area.intersects(QRect(origin, square))) return true;
    }
    return false;
  }

  DigitalWhiteboard* m_board;
  QRgb m_background;
  WhiteboardLayers m_layers;
  bool m_dragging = false;
  bool m_wasDrawing = false;
  qsizetype m_lastCount = -1;
  qsizetype m_lastPoints = 0;
  quint64 m_lastRevision = 0;
};

DigitalWhiteboard::DigitalWhiteboard(kit::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_backgroundColor(options.backgroundColor),
      m_interactive(options.interactive),
      m_ownsController(options.controller == nullptr),
      m_controller(options.controller ? options.controller : new WhiteboardController(this)) {
  setObjectName(QStringLiteral("digitalWhiteboard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (options.showToolbar) {
    m_toolbar = new WhiteboardToolbar(m_controller, this);
    column->addWidget(m_toolbar);
  }
  m_surface = new Surface(this, m_backgroundColor);
  column->addWidget(m_surface, 1);
  if (!m_interactive) {
    // Pointer input passes to the view below; with no toolbar nothing of the whiteboard takes it.
    m_surface->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!m_toolbar) setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  if (options.snapshot) {
    m_controller->restoreFromSnapshot(*options.snapshot);
  } else if (m_ownsController) {
    // The warm-up runs on the whiteboard's own controller only: an owner's strokes are never touched.
    QTimer::singleShot(0, this, [this] { _warmUp(); });
  }
  // Listening starts after the restore, so a restore alone hands nothing on.
  kit::subscribe(this, m_controller, [this] { _onControllerChanged(); });
}

DigitalWhiteboard::~DigitalWhiteboard() {
  // A change of the last 350 ms is handed on now rather than lost with the whiteboard.
  if (m_liveSnapshotTimer.active()) {
    m_liveSnapshotTimer.cancel();
    _handLiveSnapshotOn();
  }
}

QWidget* DigitalWhiteboard::surface() const {
  return m_surface;
}

const WhiteboardLayers& DigitalWhiteboard::layers() const {
  return m_surface->layers();
}

void DigitalWhiteboard::_warmUp() {
  if (!m_controller) return;
  m_controller->startStroke(QPointF(0, 0));
  m_controller->extendStroke(QPointF(1, 1));
  m_controller->endStroke();
  QTimer::singleShot(0, this, [this] {
    if (m_controller) m_controller->clear();
  });
}

void DigitalWhiteboard::_onControllerChanged() {
  m_surface->controllerChanged();
  m_liveSnapshotTimer = kit::Clock::instance().singleShot(kLiveSnapshotQuiet, [this] {
    m_liveSnapshotTimer.release();
    _handLiveSnapshotOn();
  });
}

void DigitalWhiteboard::_handLiveSnapshotOn() {
  if (!m_controller) return;
  m_container.read(liveWidgetRegistryProvider).updateWhiteboard(m_controller->toSnapshot());
}
