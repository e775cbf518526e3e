/*
 * Animates one page over another and then puts both widgets into their final state. run() captures
 * that final step in a closure and either calls it at once or stores it in m_running beside a new
 * animation. _finish, reached from the animation's finished signal or from finishAll, takes the
 * entry out and calls the closure, so a transition settles the same way whether it played out or
 * was cut short.
 */
#include "kit/router_transitions.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedWidget>

namespace kit {

namespace {

// The curve starts at (0, 0) by default and must end at (1, 1), so only the two control points
// vary.
QEasingCurve cubicBezier(qreal x1, qreal y1, qreal x2, qreal y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return curve;
}

const QEasingCurve& easeOut() {
  static const QEasingCurve curve = cubicBezier(0.0, 0.0, 0.58, 1.0);
  return curve;
}

const QEasingCurve& easeInOut() {
  static const QEasingCurve curve = cubicBezier(0.42, 0.0, 0.58, 1.0);
  return curve;
}

}  // namespace

// Settling here still hides or deletes the outgoing pages of transitions that are cut off by the
// destruction.
RouterTransitions::~RouterTransitions() {
  finishAll();
}

void RouterTransitions::run(QStackedWidget* host, QWidget* outgoing, QWidget* incoming, Transition transition,
                            bool forward, bool deleteOutgoing) {
  const QPointer<QStackedWidget> hostRef(host);
  const QPointer<QWidget> outRef(outgoing);
  const QPointer<QWidget> inRef(incoming);
  QWidget* moving = forward ? incoming : outgoing;
  const QPointer<QWidget> movingRef(moving);

  // The closure may run long after this call, when a page or the host is already gone, hence
  // guarded pointers only. An outgoing page that is kept is hidden unless it has become the host's
  // current page again.
  const auto settle = [hostRef, outRef, movingRef, deleteOutgoing] {
    if (movingRef) {
      movingRef->setGraphicsEffect(nullptr);
      movingRef->move(0, 0);
    }
    if (!outRef) return;
    if (deleteOutgoing) {
      outRef->hide();
      outRef->deleteLater();
    } else if (!hostRef || hostRef->currentWidget() != outRef) {
      outRef->hide();
    }
  };

  const int duration = forward ? transition.forwardMs : transition.reverseMs;
  if (!m_enabled || !host || !moving || !host->isVisible() || transition.kind == TransitionKind::None ||
      duration <= 0) {
    settle();
    return;
  }

  // The page beneath stays visible under the moving one for the length of the transition.
  if (forward && outgoing) outgoing->show();
  moving->setGeometry(host->rect());
  // Placed outside the host before show(), so the page does not appear at its end position first.
  if (forward && transition.kind == TransitionKind::Slide) moving->move(host->width(), 0);
  moving->show();
  moving->raise();

  QPropertyAnimation* animation = nullptr;
  if (transition.kind == TransitionKind::Slide) {
    animation = new QPropertyAnimation(moving, "pos", this);
    // Start and end are the same for both directions: at a width of 800, forward runs x from 800
    // to 0 and backward from 0 to 800.
    animation->setStartValue(QPoint(host->width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setEasingCurve(easeOut());
  } else {
    auto* effect = new QGraphicsOpacityEffect(moving);
    moving->setGraphicsEffect(effect);
    animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(easeInOut());
  }
  animation->setDuration(duration);
  // Leaving plays the entering animation backwards, curve included.
  animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  m_running.push_back({animation, settle});
  connect(animation, &QAbstractAnimation::finished, this, [this, animation] { _finish(animation); });
  animation->start();
}

void RouterTransitions::finishAll() {
  while (!m_running.empty()) {
    QAbstractAnimation* animation = m_running.front().animation;
    if (!animation) {
      // The animated widget died with its animation; only the settling is left.
      auto finish = std::move(m_running.front().finish);
      m_running.erase(m_running.begin());
      finish();
      continue;
    }
    _finish(animation);
  }
}

void RouterTransitions::_finish(QAbstractAnimation* animation) {
  for (auto it = m_running.begin(); it != m_running.end(); ++it) {
    if (it->animation != animation) continue;
    // The entry leaves the list before the closure runs, so a nested call cannot settle it twice.
    // deleteLater is needed because this may be running inside the animation's own signal.
    auto finish = std::move(it->finish);
    m_running.erase(it);
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
    finish();
    return;
  }
}

}  // namespace kit

// The meta-object code of its QObject headers is compiled with this file: on its own it would parse the Qt
// headers again.
#include "moc_router_transitions.cpp"
