/*
 * Covers a page with a dimming layer and runs a panel on top of it through opening, dragging and
 * closing. open() fits the sheet to the page and slides the panel in, and an event filter on the
 * page refits both when it is resized. A press on the panel starts a drag whose state the move and
 * release handlers share; _panelRect() turns the resulting height into a position. A press
 * outside, Escape and a low release all close through dismiss().
 */
#include "shared/widgets/app_bottom_sheet.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kHandleWidth = 40;
constexpr int kHandleHeight = 4;
// Taller than the grip, so there is more to grab: the 4 high grip sits in the middle with (16 - 4)
// / 2 = 6 above and below.
constexpr int kHandleRoom = 16;

// The grip a draggable sheet shows on top; presses on it reach the sheet, which does the dragging.
class SheetDragHandle : public QWidget {
 public:
  explicit SheetDragHandle(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sheetDragHandle"));
    setFixedHeight(kHandleRoom);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::outlineVariant));
    const QRectF grip((width() - kHandleWidth) / 2.0, (height() - kHandleHeight) / 2.0, kHandleWidth, kHandleHeight);
    p.drawRoundedRect(grip, kHandleHeight / 2.0, kHandleHeight / 2.0);
  }
};

}  // namespace

AppBottomSheet::AppBottomSheet(Options options, QWidget* page) : QWidget(page), m_options(std::move(options)) {
  setObjectName(m_options.name);
  setFocusPolicy(Qt::StrongFocus);
  // An explicit hide keeps the sheet from appearing together with its page before open() is
  // called.
  hide();
  m_panel = new AppCard({.elevation = AppCard::Options::Elevation::floating,
                         .radius = AppRadius::xl,
                         .border = false,
                         .padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::xxl},
                         .name = m_options.name + QStringLiteral("Panel")},
                        this);
  m_panel->column()->setSpacing(AppSpace::s);
  if (m_options.draggable) {
    m_handle = new SheetDragHandle(m_panel);
    m_panel->column()->addWidget(m_handle);
  }
  page->installEventFilter(this);
  // Only the position is animated, so the panel's size must already be set when the slide starts.
  m_slide = new QPropertyAnimation(m_panel, "pos", this);
  m_slide->setDuration(kSlideMs);
  m_slide->setEasingCurve(QEasingCurve::OutCubic);
}

QWidget* AppBottomSheet::panel() const {
  return m_panel;
}

QVBoxLayout* AppBottomSheet::column() const {
  return m_panel->column();
}

void AppBottomSheet::open() {
  setGeometry(parentWidget()->rect());
  const QRect target = _panelRect();
  m_panel->setGeometry(target);
  // Starts with the panel's top at the sheet's lower edge, just out of sight.
  m_slide->setStartValue(QPoint(target.x(), height()));
  m_slide->setEndValue(target.topLeft());
  raise();
  show();
  // Escape reaches keyPressEvent() only while the sheet or something inside it has the focus.
  setFocus();
  m_slide->start();
}

// The flag is set before closed() goes out, so a listener that calls dismiss() again changes
// nothing. Deletion is deferred because this runs inside the sheet's own event handlers.
void AppBottomSheet::dismiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  hide();
  emit closed();
  deleteLater();
}

// On a page of 1000 by 800 with the default options the panel is 720 wide and 480 high, at x = 140
// and y = 320. A page narrower than maxWidth is filled from side to side.
QRect AppBottomSheet::_panelRect() const {
  const int width = std::min(m_options.maxWidth, rect().width());
  const int height = _currentHeight();
  // The lower corners lie below the page, so only the top is rounded.
  const int overlap = static_cast<int>(AppRadius::xl);
  return {(rect().width() - width) / 2, rect().height() - height, width, height + overlap};
}

// Once dragged, the panel keeps that height in pixels, even when the page is resized.
int AppBottomSheet::_currentHeight() const {
  return m_draggedHeight ? *m_draggedHeight : panelHeight(rect().height());
}

int AppBottomSheet::panelHeight(int pageHeight) const {
  return static_cast<int>(pageHeight * m_options.heightShare);
}

bool AppBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    // A running slide would go on moving the panel towards the end point worked out for the old
    // page size.
    if (m_slide->state() == QAbstractAnimation::Running) m_slide->stop();
    m_panel->setGeometry(_panelRect());
  }
  return QWidget::eventFilter(watched, event);
}

void AppBottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AppColors::color(AppColors::scrim));
}

void AppBottomSheet::mousePressEvent(QMouseEvent* event) {
  // Accepting the event keeps it from passing on to the page underneath, which is what makes the
  // sheet modal for the mouse.
  event->accept();
  const QPoint at = mapFromGlobal(event->globalPosition().toPoint());
  if (!m_panel->geometry().contains(at)) {
    dismiss();
    return;
  }
  // A press on the handle or the bare panel (not taken by a child) starts a drag.
  if (m_options.draggable && event->button() == Qt::LeftButton) {
    if (m_slide->state() == QAbstractAnimation::Running) m_slide->stop();
    m_dragStartY = qRound(event->globalPosition().y());
    m_dragStartHeight = _currentHeight();
  }
}

void AppBottomSheet::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!m_dragStartY) return;
  const int highest = static_cast<int>(rect().height() * std::max(m_options.maxHeightShare, m_options.heightShare));
  // Global positions are used because the panel moves under the pointer. A drag from 400 up to 300
  // that began at height 480 gives 480 + 400 - 300 = 580; on an 800 high page the default limit is
  // 736.
  m_draggedHeight = std::clamp(m_dragStartHeight + *m_dragStartY - qRound(event->globalPosition().y()), 0, highest);
  m_panel->setGeometry(_panelRect());
}

void AppBottomSheet::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!m_dragStartY) return;
  m_dragStartY.reset();
  // A panel that opens at 480 closes when released below 240; otherwise it stays where the drag
  // left it.
  if (_currentHeight() < panelHeight(rect().height()) / 2) dismiss();
}

void AppBottomSheet::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    dismiss();
    return;
  }
  QWidget::keyPressEvent(event);
}
