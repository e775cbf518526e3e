#include "features/ai_teaching/presentation/pack_dialog.h"

#include "core/theme/app_tokens.h"
#include "kit/async.h"
#include "shared/widgets/page_column.h"

#include <QLayout>
#include <QScrollBar>

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr int kPackDialogMinWidth = 460;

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

// As wide as allowed (and as the window leaves room for); as tall as the content, up to the limit,
// beyond which the dialog's list scrolls.
void fitDialog(AppDialog* dialog, const QWidget* window, QSize maxSize) {
  int width = maxSize.width();
  if (window) width = qMin(width, window->width() - 2 * AppSpace::xxl);
  width = qMax(width, dialog->minimumWidth());
  dialog->setMaximumSize(maxSize);
  dialog->resize(width, dialog->height());
  auto* list = dialog->findChild<PageColumn*>();
  if (list && list->widget()) {
    dialog->layout()->activate();
    const QMargins outer = dialog->layout()->contentsMargins();
    const int inner = width - outer.left() - outer.right() - list->verticalScrollBar()->sizeHint().width();
    QWidget* content = list->widget();
    const int wanted =
        content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
    const int others = dialog->sizeHint().height() - list->sizeHint().height();
    list->setMinimumHeight(qMax(0, qMin(wanted + 2 * list->frameWidth(), maxSize.height() - others)));
  }
  dialog->resize(width, qMin(maxSize.height(), dialog->sizeHint().height()));
}

}  // namespace

namespace pack_dialog {

AppDialog* open(QWidget* context, Options options) {
  QWidget* window = context ? context->window() : nullptr;
  const QSize maxSize = options.maxSize;
  auto* dialog = new AppDialog({.title = std::move(options.title),
                                .body = std::move(options.chapterTitle),
                                .content = options.content,
                                .buttons = {{.label = BiText(QStringLiteral("Done"), QStringLiteral("ठीक है")),
                                             .tone = DialogTone::primary,
                                             .name = options.name + QStringLiteral("Done")}},
                                .name = options.name,
                                .minWidth = kPackDialogMinWidth},
                               window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  if (window) {
    auto* barrier = new DismissBarrier(window, dialog);
    QObject::connect(dialog, &QDialog::finished, barrier, [barrier] {
      barrier->hide();
      barrier->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, barrier, &QObject::deleteLater);
  }
  dialog->setMaximumSize(maxSize);
  dialog->show();
  // Sized once shown, when its texts have their fonts and its list its content.
  fitDialog(dialog, window, maxSize);
  if (window) {
    const QPoint centre = window->mapToGlobal(window->rect().center());
    dialog->move(centre - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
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
