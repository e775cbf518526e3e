/*
 * Adds a menu entry drawn by a widget of its own, which lets its text have a colour. The widget
 * tints itself under the pointer and, on a mouse release, closes the menu and triggers its action,
 * whose signal calls `run`.
 */
#include "shared/widgets/menu_entry.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_text.h"

#include <QAction>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace {

class MenuEntryWidget : public QWidget {
 public:
  MenuEntryWidget(BiText text, QRgb ink, QAction* action) : m_action(action) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppSpace::l, AppSpace::s, AppSpace::l, AppSpace::s);
    layout->addWidget(new AppText(std::move(text), {.color = ink, .wrap = false}));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!underMouse()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::color(AppColors::primaryWash));
    p.drawRoundedRect(rect().adjusted(2, 1, -2, -1), AppRadius::s, AppRadius::s);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent*) override {
    // Closed before the action is triggered, so that whatever `run` opens does not compete with a
    // popup still on screen.
    if (QMenu* menu = qobject_cast<QMenu*>(parentWidget())) menu->close();
    m_action->trigger();
  }

 private:
  QAction* m_action;
};

}  // namespace

void addMenuEntry(QMenu* menu, BiText text, QRgb ink, std::function<void()> run) {
  auto* action = new QWidgetAction(menu);
  // The action owns this widget and the menu owns the action, so both go with the menu.
  action->setDefaultWidget(new MenuEntryWidget(std::move(text), ink, action));
  QObject::connect(action, &QAction::triggered, menu, std::move(run));
  menu->addAction(action);
}
