/*
 * Sets up a centred BrandText; the constructor without a colour delegates to the other, so font,
 * line limit and alignment are set in one place.
 */
#include "shared/widgets/page_message.h"

#include "core/theme/app_fonts.h"

PageMessage::PageMessage(BiText text, QWidget* parent) : PageMessage(std::move(text), AppColors::secondaryText, parent) {}

PageMessage::PageMessage(BiText text, QRgb color, QWidget* parent)
    : BrandText(
          std::move(text), [](const QWidget* w) { return AppFonts::font(w, AppType::bodyLarge); },
          AppColors::color(color), 3, 0, parent) {
  setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}
