#pragma once

#include "core/chapter_package/models/pkg_records.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

// Maps rectangles of a PDF page to the page-stack viewer: pages one below the other, each the size of
// the first, as wide as the viewer at zoom 1, 4 logical pixels apart, with no horizontal offset.
class PageSyncService {
 public:
  static constexpr double kPageGap = 4;
  // The share of the viewport's height at which a scroll puts the middle of its target.
  static constexpr double kTargetShare = 0.45;

  // `page` is 1-based; none while the viewport width, page width or page height is not above 0.
  static std::optional<QRectF> screenRectFor(int page, const PkgRect& rect, QSizeF viewport, double pageHeight,
                                             double pageWidth, double scrollOffset, double zoom);
  // The vertical offset that brings the rectangle's middle to 45 % of the viewport's height, within the
  // offsets the stack allows.
  static std::optional<double> scrollYFor(int page, const PkgRect& rect, int pageCount, QSizeF viewport,
                                          double pageHeight, double pageWidth, double zoom);
};
