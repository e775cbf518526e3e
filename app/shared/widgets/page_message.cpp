#include "shared/widgets/page_message.h"

#include "core/theme/app_fonts.h"

PageMessage::PageMessage(BiText text, QWidget* parent)
    : BrandText(
          std::move(text), [](const QWidget* w) { return AppFonts::font(w, AppType::bodyLarge); },
          AppColors::color(AppColors::secondaryText), 3, 0, parent) {
  setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}
