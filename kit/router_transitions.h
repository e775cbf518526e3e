#pragma once

#include "kit/router_route.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAbstractAnimation;
class QStackedWidget;
class QWidget;

namespace kit {

// Plays the page transitions of one router. The stacks themselves are already in their final state
// when a transition starts; the animation only moves or fades widgets on top, so nothing the router
// reports depends on animation timing.
class RouterTransitions : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~RouterTransitions() override;

  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  bool isRunning() const { return !m_running.empty(); }

  // Forward: `incoming` (already the current page of `host`) enters over `outgoing`. Reverse:
  // `outgoing`, already taken out of `host`, leaves and uncovers the current page. `outgoing` is
  // deleted at the end when `deleteOutgoing`, else hidden. Disabled, invisible hosts and
  // TransitionKind::None finish at once.
  void run(QStackedWidget* host, QWidget* outgoing, QWidget* incoming, Transition transition, bool forward,
           bool deleteOutgoing);

  // Jumps every running transition to its end state.
  void finishAll();

 private:
  struct Running {
    QPointer<QAbstractAnimation> animation;
    std::function<void()> finish;
  };
  void _finish(QAbstractAnimation* animation);

  bool m_enabled = true;
  std::vector<Running> m_running;
};

}  // namespace kit
