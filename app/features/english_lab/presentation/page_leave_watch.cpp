#include "features/english_lab/presentation/page_leave_watch.h"

#include "kit/router.h"

#include <QEvent>
#include <QWidget>

PageLeaveWatch::PageLeaveWatch(QWidget* page, std::function<void()> onLeft)
    : QObject(page), m_page(page), m_onLeft(std::move(onLeft)) {
  page->installEventFilter(this);
}

bool PageLeaveWatch::eventFilter(QObject* watched, QEvent* event) {
  // The router is known once the page is placed in its view, which is before it is first shown.
  if (watched == m_page && event->type() == QEvent::Show && !m_router) {
    m_router = kit::AppRouter::of(m_page);
    if (m_router) connect(m_router, &kit::AppRouter::stackChanged, this, &PageLeaveWatch::_check);
  }
  return QObject::eventFilter(watched, event);
}

void PageLeaveWatch::_check() {
  if (m_left || !m_router || m_router->holds(m_page)) return;
  m_left = true;
  if (m_onLeft) m_onLeft();
}
