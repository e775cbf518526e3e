#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

// Hands an accent colour down to the components inside it.
class SectionAccent : public QWidget {
  Q_OBJECT
 public:
  SectionAccent(QColor color, QWidget* content, QWidget* parent = nullptr);

  QColor color() const { return m_color; }
  // Repaints the components that asked for the colour, only when it really changes.
  void setColor(const QColor& color);

  // The colour of the nearest enclosing SectionAccent, or none. `asker` is repainted when it changes.
  static std::optional<QColor> of(QWidget* asker);

 signals:
  void colorChanged(const QColor& color);

 private:
  QColor m_color;
  QList<QPointer<QWidget>> m_dependents;
};
