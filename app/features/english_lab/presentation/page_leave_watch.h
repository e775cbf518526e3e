#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
namespace kit {
class AppRouter;
}

// Tells a page once its router has taken it off the page stack: a popped page stays alive (and shown)
// while its leaving slide plays, and work that waited must not go on for it. A page outside any router
// is left only when it is deleted.
class PageLeaveWatch : public QObject {
  Q_OBJECT
 public:
  PageLeaveWatch(QWidget* page, std::function<void()> onLeft);

  bool hasLeft() const { return m_left; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _check();

  QWidget* m_page;
  std::function<void()> m_onLeft;
  QPointer<kit::AppRouter> m_router;
  bool m_left = false;
};
