#include "shared/widgets/layout_tools.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Keeps an overlay over the whole of the window it covers.
class WindowCoverFilter final : public QObject {
 public:
  WindowCoverFilter(QWidget* overlay, QWidget* window) : QObject(overlay), m_overlay(overlay) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) m_overlay->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QWidget* m_overlay;
};

}  // namespace

namespace LayoutTools {

void clearLater(QWidget* area) {
  QLayout* layout = area ? area->layout() : nullptr;
  if (!layout) return;
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
}

QWidget* listRow(QWidget* leading, QWidget* middle, QWidget* trailing, int spacing) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  if (leading) layout->addWidget(leading, 0, Qt::AlignVCenter);
  layout->addWidget(middle, 1);
  if (trailing) layout->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}

QWidget* stackedLines(const QList<QWidget*>& lines, int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* line : lines) layout->addWidget(line);
  return box;
}

void coverWindow(QWidget* overlay, QWidget* window) {
  new WindowCoverFilter(overlay, window);
  overlay->setGeometry(window->rect());
  overlay->raise();
  overlay->show();
  overlay->setFocus();
}

QWidget* centredBox(QWidget* content, std::optional<QMargins> margins) {
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  if (margins) l->setContentsMargins(*margins);
  l->addStretch(1);
  // A row with room on both sides, not an item aligned in the column: the column then asks wrapped text for
  // its height at the width the text really gets, not at the whole box's width, which left it one line.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addStretch(1);
  row->addWidget(content);
  row->addStretch(1);
  l->addLayout(row);
  l->addStretch(1);
  return box;
}

}  // namespace LayoutTools
