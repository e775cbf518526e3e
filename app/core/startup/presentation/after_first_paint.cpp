#include "core/startup/presentation/after_first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches one widget's paint events until the work has been handed to the event loop.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget* widget, std::function<void()> work, std::chrono::milliseconds latest)
      : QObject(widget), m_widget(widget), m_work(std::move(work)) {
    widget->installEventFilter(this);
    m_latest.setSingleShot(true);
    connect(&m_latest, &QTimer::timeout, this, &FirstPaintWatch::_run);
    m_latest.start(latest);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter sees the paint before the widget draws: the work is queued behind the drawing and
    // behind the flush of the window's picture that ends the same cycle.
    if (watched == m_widget && event->type() == QEvent::Paint && !m_queued) {
      m_queued = true;
      m_latest.stop();
      QMetaObject::invokeMethod(this, &FirstPaintWatch::_run, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void _run() {
    if (m_widget) m_widget->removeEventFilter(this);
    m_latest.stop();
    auto work = std::move(m_work);
    m_work = nullptr;
    deleteLater();
    if (work) work();
  }

  QPointer<QWidget> m_widget;
  std::function<void()> m_work;
  QTimer m_latest;
  bool m_queued = false;
};

}  // namespace

void runAfterFirstPaint(QWidget* widget, std::function<void()> work, std::chrono::milliseconds latest) {
  if (!widget || !work) return;
  new FirstPaintWatch(widget, std::move(work), latest);
}
