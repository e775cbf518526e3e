#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

#include <functional>

class QAbstractScrollArea;

// Pulling a list down past its top asks for a refresh: a wheel turned up while the list is at its top,
// or a press dragged down by at least kPullDistance from the top. One pull gives one refresh; a burst of
// wheel events within kWheelPause counts as one pull.
class OverscrollRefresh : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPullDistance = 80;
  static constexpr int kWheelNotch = 120;
  static constexpr int kWheelPause = 600;

  OverscrollRefresh(QAbstractScrollArea* area, std::function<void()> onPull);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _atTop() const;
  void _pull();

  QAbstractScrollArea* m_area;
  std::function<void()> m_onPull;
  int m_wheel = 0;
  QElapsedTimer m_lastWheel;
  bool m_wheelPulled = false;
  bool m_dragging = false;
  bool m_dragPulled = false;
  QPoint m_pressAt;
};
