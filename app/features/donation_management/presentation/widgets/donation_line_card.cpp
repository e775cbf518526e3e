/*
 * Builds a flat card with a single row in it and hands back the card together with the still empty
 * text column for the caller to fill.
 */
#include "features/donation_management/presentation/widgets/donation_line_card.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

DonationLineCard donationLineCard(const QString& name, QWidget* leading, const QString& amount,
                                  const QString& amountName, bool leadingAtTop, QRgb amountColor) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = name});
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(AppSpace::m);
  h->addWidget(leading, 0, leadingAtTop ? Qt::AlignTop : Qt::Alignment());
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  // Stretch 1 against 0 for the two widgets gives the column all the spare width, which pushes the
  // amount to the right edge.
  h->addLayout(texts, 1);
  h->addWidget(new AppText(
      BiText(amount),
      {.role = AppType::bodyLarge.weighted(700), .color = amountColor, .wrap = false, .name = amountName}));
  card->add(row);
  return {card, texts};
}
