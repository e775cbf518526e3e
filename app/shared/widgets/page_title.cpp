/*
 * Stacks a title and an optional second line, each limited to two lines of text, in a column
 * without margins.
 */
#include "shared/widgets/page_title.h"

#include "core/theme/app_fonts.h"

#include <QVBoxLayout>

PageTitle::PageTitle(BiText title, BiText subtitle, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xs);
  m_title = new BrandText(
      std::move(title), [](const QWidget* w) { return AppFonts::font(w, AppType::pageTitle); },
      AppColors::color(AppColors::onSurface), 2, 0, this);
  column->addWidget(m_title);
  // No label is made for an empty subtitle, so subtitleText() then returns null and callers must
  // check it.
  if (!subtitle.isEmpty()) {
    m_subtitle = new BrandText(
        std::move(subtitle),
        [](const QWidget* w) { return AppFonts::font(w, AppType::label.weighted(400).textScaleOnly()); },
        AppColors::color(AppColors::secondaryText), 2, 0, this);
    column->addWidget(m_subtitle);
  }
}
