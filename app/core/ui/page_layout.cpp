/*
 * Derives equal page margins from the window's width: 20 at 900, 16 at 899.
 */
#include "core/ui/page_layout.h"

#include "core/ui/ui_scale.h"

QMargins PageLayout::pagePadding(const QWidget* context) {
  const int p = pagePaddingForWidth(UiScale::windowWidth(context));
  return {p, p, p, p};
}
