/*
 * Stacks an icon, a value and a label in a raised card. The accessors read both texts back from
 * the widgets that show them, so there is no second copy to keep in step.
 */
#include "features/ai_teaching/presentation/analytics_figure_card.h"

#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"

#include <QVBoxLayout>

AnalyticsFigureCard::AnalyticsFigureCard(AppIcon icon, QRgb accent, BiText value, BiText label, QString name,
                                         QWidget* parent)
    : AppCard({.elevation = AppCard::Elevation::raised,
               .radius = AppRadius::l,
               .padding = {AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l},
               .name = std::move(name)},
              parent),
      m_value(new AppText(std::move(value), {.role = AppType::headline, .wrap = false})),
      m_label(
          new BrandText(std::move(label), AppType::caption, AppColors::color(AppColors::secondaryText), 2)) {
  // The expanding width lets the cards of a row grow to fill it.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column()->setSpacing(AppSpace::xs);
  // The order of these calls is the order from top to bottom; only the icon takes the accent
  // colour.
  add(new AppIconView(icon, {.grow = 4, .color = accent}));
  add(m_value);
  add(m_label);
}

QString AnalyticsFigureCard::value() const {
  return m_value->text();
}

QString AnalyticsFigureCard::label() const {
  return m_label->text();
}
