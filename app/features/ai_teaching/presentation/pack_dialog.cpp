#include "features/ai_teaching/presentation/pack_dialog.h"

#include "kit/async.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Lies over the whole window beneath an open dialog: a press anywhere on it closes the dialog and
// reaches nothing else. (A modal dialog's window gets no presses at all, and a popup is closed by the
// window system whenever the application loses focus.)
class DismissBarrier : public QWidget {
 public:
  DismissBarrier(QWidget* window, QDialog* dialog) : QWidget(window), m_dialog(dialog) {
    setObjectName(QStringLiteral("packDialogBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (m_dialog) m_dialog->reject();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void wheelEvent(QWheelEvent* event) override { event->accept(); }

 private:
  QPointer<QDialog> m_dialog;
};

}  // namespace

namespace pack_dialog {

AppDialog* open(QWidget* context, AppDialog::Options options, QSize maxSize) {
  QWidget* window = context ? context->window() : nullptr;
  auto* dialog = new AppDialog(std::move(options), window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  dialog->setMaximumSize(maxSize);
  if (window) {
    auto* barrier = new DismissBarrier(window, dialog);
    QObject::connect(dialog, &QDialog::finished, barrier, [barrier] {
      barrier->hide();
      barrier->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, barrier, &QObject::deleteLater);
  }
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  return dialog;
}

QCoro::Task<> closed(AppDialog* dialog) {
  kit::Future<bool> done;
  QObject::connect(dialog, &QDialog::finished, dialog, [done](int) mutable { done.complete(true); });
  QObject::connect(dialog, &QObject::destroyed, [done]() mutable { done.complete(true); });
  co_await done;
}

}  // namespace pack_dialog
