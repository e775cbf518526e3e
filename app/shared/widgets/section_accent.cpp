/*
 * Keeps a colour that widgets inside it find by walking up their parents. of() records the asker
 * with the accent it finds, and setColor later repaints the recorded askers and announces the
 * change.
 */
#include "shared/widgets/section_accent.h"

#include <QVBoxLayout>

SectionAccent::SectionAccent(QColor color, QWidget* content, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content) layout->addWidget(content);
}

void SectionAccent::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  for (const QPointer<QWidget>& w : std::as_const(m_dependents)) {
    if (w) w->update();
  }
  // Askers destroyed since they registered read as null and are dropped here.
  m_dependents.removeAll(nullptr);
  emit colorChanged(color);
}

std::optional<QColor> SectionAccent::of(QWidget* asker) {
  for (QWidget* w = asker ? asker->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* accent = qobject_cast<SectionAccent*>(w)) {
      // Asking again, as a widget may on every paint, must not list it twice.
      if (!accent->m_dependents.contains(asker)) accent->m_dependents.append(asker);
      return accent->m_color;
    }
  }
  return std::nullopt;
}
