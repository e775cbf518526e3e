/*
 * Runs the stored action when the left button is released inside the card, so dragging off before
 * the release cancels the tap.
 */
#include "shared/widgets/tappable_card.h"

#include <QMouseEvent>

TappableCard::TappableCard(std::function<void()> onTap, Options options, QWidget* parent)
    : AppCard(std::move(options), parent), m_onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void TappableCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
}
