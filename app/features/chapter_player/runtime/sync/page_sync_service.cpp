/*
 * Converts rectangles on a PDF page into viewer coordinates and into scroll offsets. Both
 * conversions start from the same page layout, so a scroll target agrees with where the rectangle
 * is drawn.
 */
#include "features/chapter_player/runtime/sync/page_sync_service.h"

#include <algorithm>

namespace {

struct StackLayout {
  double scale = 0;
  double pageTop = 0;
  double scaledPageHeight = 0;
};

std::optional<StackLayout> stackLayout(int page, QSizeF viewport, double pageHeight, double pageWidth, double zoom) {
  // The negated tests also refuse NaN, and they keep the division below from meeting a zero width.
  if (!(viewport.width() > 0) || !(pageWidth > 0) || !(pageHeight > 0)) return std::nullopt;
  StackLayout layout;
  layout.scale = viewport.width() * zoom / pageWidth;
  layout.scaledPageHeight = pageHeight * layout.scale;
  // The gap does not grow with zoom. A 400 by 600 page in a viewport 800 wide at zoom 1 has scale
  // 2 and height 1200, so page 3 starts at 2 * 1204 = 2408.
  layout.pageTop = (page - 1) * (layout.scaledPageHeight + PageSyncService::kPageGap);
  return layout;
}

}  // namespace

std::optional<QRectF> PageSyncService::screenRectFor(int page, const PkgRect& rect, QSizeF viewport,
                                                     double pageHeight, double pageWidth, double scrollOffset,
                                                     double zoom) {
  const auto layout = stackLayout(page, viewport, pageHeight, pageWidth, zoom);
  if (!layout) return std::nullopt;
  const double top = layout->pageTop + rect.top * layout->scale - scrollOffset;
  const double bottom = layout->pageTop + rect.bottom * layout->scale - scrollOffset;
  return QRectF(QPointF(rect.left * layout->scale, top), QPointF(rect.right * layout->scale, bottom));
}

std::optional<double> PageSyncService::scrollYFor(int page, const PkgRect& rect, int pageCount, QSizeF viewport,
                                                  double pageHeight, double pageWidth, double zoom) {
  const auto layout = stackLayout(page, viewport, pageHeight, pageWidth, zoom);
  if (!layout) return std::nullopt;
  const double middle = layout->pageTop + rect.top * layout->scale + (rect.bottom - rect.top) * layout->scale / 2;
  const double target = middle - kTargetShare * viewport.height();
  // The lower bound of 0 covers a stack shorter than the viewport; clamp needs its upper limit not
  // below its lower one.
  const double largest =
      std::max(0.0, pageCount * (layout->scaledPageHeight + kPageGap) - viewport.height());
  return std::clamp(target, 0.0, largest);
}
