/*
 * Builds the failure screen entirely in its constructor: a centred column on the sky backdrop
 * holds one card, and the card holds the icon, the headline, the advice, the failure text and the
 * button. The order of the add calls is the order on the screen. The class keeps no state of its
 * own; the retry callback moves into the button, which hands control back to whoever built the
 * screen.
 */
#include "core/startup/presentation/bootstrap_error_screen.h"

#include "core/theme/app_tokens.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/page_column.h"

#include <QLayout>

BootstrapErrorScreen::BootstrapErrorScreen(const QString& failure, std::function<void()> retry,
                                           QWidget* parent)
    : BrandBackdrop(BackdropStyle::sky, nullptr, parent) {
  setObjectName(QStringLiteral("bootstrapErrorScreen"));
  auto* column = new PageColumn({.width = PageColumn::Width::card, .centreVertically = true, .onDark = true});
  // The result of layout() is used unchecked, so this relies on the BrandBackdrop constructor
  // having installed a layout.
  layout()->addWidget(column);

  auto* card = column->add(new AppCard({.elevation = AppCard::Elevation::flat,
                                        .radius = AppRadius::xl,
                                        .border = false,
                                        .padding = {AppSpace::xxxl, 28, AppSpace::xxxl, 28},
                                        .name = QStringLiteral("bootstrapErrorCard")}));
  card->column()->setSpacing(14);
  card->add(new AppIconView(AppIcons::error, {.size = 64, .color = AppColors::danger}), 0, Qt::AlignHCenter);
  card->add(new AppText(BiText("Lumora could not start", "Lumora शुरू नहीं हो सका"),
                        {.role = AppTypeRole{22, 700, AppTypeScaling::textOnly}, .align = Qt::AlignCenter}));
  card->add(new AppText(
      BiText("The local data or the location list could not be opened. Check the disk and try again.",
             "स्थानीय डेटा या स्थान सूची नहीं खुल सकी। डिस्क जाँचें और फिर से प्रयास करें।"),
      {.role = AppType::body.textScaleOnly(), .align = Qt::AlignCenter}));
  // The failure is shown exactly as passed in, without a Hindi version, and is selectable so that
  // the user can copy it.
  card->add(new AppText(failure, {.role = AppType::label.weighted(400).textScaleOnly(),
                                  .color = AppColors::danger,
                                  .align = Qt::AlignCenter,
                                  .selectable = true,
                                  .name = QStringLiteral("bootstrapFailure")}));
  auto* button =
      new AppButton(BiText(QStringLiteral("Retry"), QStringLiteral("पुनः प्रयास करें")), std::move(retry));
  button->setObjectName(QStringLiteral("retryButton"));
  card->add(button, 0, Qt::AlignHCenter);
}
