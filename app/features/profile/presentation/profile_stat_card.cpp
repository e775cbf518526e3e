/*
 * Stacks a symbol, a value and a label, centred, in a floating card. The two text widgets are the
 * only state: setValue writes to the value's widget, and value() and label() read the shown text
 * back.
 */
#include "features/profile/presentation/profile_stat_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_text.h"

#include <QVBoxLayout>

// The value starts as "0", so the card shows a sensible figure before the first setValue.
ProfileStatCard::ProfileStatCard(QString symbol, BiText label, QWidget* parent)
    : AppCard({.elevation = AppCard::Elevation::floating,
               .radius = AppRadius::l,
               .padding = {AppSpace::m, AppSpace::l, AppSpace::m, AppSpace::l}},
              parent),
      m_valueText(new AppText(QStringLiteral("0"),
                              {.role = AppType::display.textScaleOnly(), .align = Qt::AlignCenter})),
      m_labelText(new AppText(std::move(label), {.role = AppType::caption.textScaleOnly(),
                                                 .color = AppColors::secondaryText,
                                                 .align = Qt::AlignCenter})) {
  // Expanding in width lets cards in one row share the space; the height follows the content.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The figures line up with the note card under them.
  setContentsMargins(AppSpace::xxs, AppSpace::hair, AppSpace::xxs, AppSpace::xs);
  column()->setSpacing(AppSpace::xs);
  add(new AppText(std::move(symbol),
                  {.role = AppType::headline.weighted(400).textScaleOnly(), .align = Qt::AlignCenter}));
  // The order of the add calls is the order from top to bottom.
  add(m_valueText);
  add(m_labelText);
}

void ProfileStatCard::setValue(const QString& value) {
  m_valueText->setText(value);
}

QString ProfileStatCard::value() const {
  return m_valueText->text();
}

QString ProfileStatCard::label() const {
  return m_labelText->text();
}
