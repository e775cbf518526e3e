#pragma once

#include "shared/widgets/brand_paint.h"
#include "shared/widgets/brand_text.h"

// The console's text font: `px` at the text scale of the widget that shows it.
inline BrandText::FontFor adminFont(qreal px, int weight) {
  return [px, weight](const QWidget* w) {
    return AppFonts::font(w, AppTypeRole{px, weight, AppTypeScaling::textOnly});
  };
}
