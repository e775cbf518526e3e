/*
 * Configures a BrandText whose font is looked up through a function of the widget, with a margin
 * on top only.
 */
#include "shared/widgets/section_heading.h"

#include "core/theme/app_fonts.h"

SectionHeading::SectionHeading(BiText text, QWidget* parent)
    : BrandText(
          std::move(text), [](const QWidget* w) { return AppFonts::font(w, AppType::title); },
          AppColors::color(AppColors::primaryInk), 2, 0, parent) {
  setContentsMargins(0, AppSpace::s, 0, 0);
}
