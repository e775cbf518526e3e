#include "shared/widgets/layout_tools.h"

#include <QLayout>
#include <QWidget>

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

}  // namespace LayoutTools
