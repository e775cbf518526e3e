#pragma once

#include <QPointer>
#include <QWidget>

// Shows its child with the text scale clamped to the range the display mode allows; every text of the
// shared components inside it is multiplied by that scale.
class UiScaleWrapper : public QWidget {
  Q_OBJECT
 public:
  explicit UiScaleWrapper(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return m_child; }
  // The clamped scale for the current mode.
  qreal textScale() const;
  // Recomputes the scale (after a mode or system scale change) and re-lays out the child when it moved.
  void refresh();

  // The text scale that applies to `widget`: its nearest wrapper's, else the system's.
  static qreal textScaleOf(const QWidget* widget);
  // The user's text scale as the platform reports it (1.0 unless the host sets it).
  static qreal systemTextScale();
  static void setSystemTextScale(qreal scale);

 private:
  void _applyFont();

  QPointer<QWidget> m_child;
  qreal m_applied = 0;
};
