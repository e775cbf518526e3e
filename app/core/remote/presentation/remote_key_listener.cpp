#include "core/remote/presentation/remote_key_listener.h"

#include "core/remote/remote_action.h"
#include "core/remote/remote_controller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

bool isTextInput(const QWidget* w) {
  if (!w) return false;
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  if (auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return !edit->isReadOnly();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  // The viewport of a text edit has the focus proxy's parent as its editor.
  if (w->parentWidget() && (qobject_cast<const QTextEdit*>(w->parentWidget()) ||
                            qobject_cast<const QPlainTextEdit*>(w->parentWidget()))) {
    return isTextInput(w->parentWidget());
  }
  return false;
}

}  // namespace

RemoteKeyListener::RemoteKeyListener(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child) {
  setObjectName(QStringLiteral("RemoteRoot"));
  setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
  watchWindow();
}

// The widget that has the keyboard focus; while the window is inactive, the one it will give focus to.
static QWidget* focusedIn(const QWidget* context) {
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  return context ? context->window()->focusWidget() : nullptr;
}

bool RemoteKeyListener::handleKey(QKeyEvent* event, const QWidget* context) {
  // Key-up is never an action; held keys repeat as further presses.
  if (event->type() != QEvent::KeyPress) return false;
  if (isTextInput(focusedIn(context))) return false;
  const std::optional<RemoteAction> action = remoteActionForKey(w3cKeyValue(event->key()));
  if (!action || !RemoteController::instance().dispatch(*action)) return false;
  event->accept();
  return true;
}

void RemoteKeyListener::keyPressEvent(QKeyEvent* event) {
  // Keys reach here only when the focused widget inside the page did not consume them.
  if (!handleKey(event, this)) QWidget::keyPressEvent(event);
}

// With no focused widget, keys go to the window itself and never pass through the listener.
bool RemoteKeyListener::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::KeyPress && focusedIn(this) == nullptr) {
    if (handleKey(static_cast<QKeyEvent*>(event), this)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void RemoteKeyListener::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchWindow();
  QWidget::changeEvent(event);
}

void RemoteKeyListener::watchWindow() {
  QWidget* w = window();
  if (w == m_window) return;
  if (m_window) m_window->removeEventFilter(this);
  m_window = w != this ? w : nullptr;
  if (m_window) m_window->installEventFilter(this);
}
