#include "features/payment_config/presentation/ngo_account_category_picker.h"

#include "core/theme/app_tokens.h"
#include "features/payment_config/presentation/account_form_dialog.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"

#include <QPointer>
#include <QVBoxLayout>

AppDialog* NgoAccountCategoryPicker::open(QWidget* context, kit::ProviderContainer& container, QString ngoId,
                                          PaymentFormDone done) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::xs);
  AppDialog* dialog = AppDialog::open(context, {.title = BiText("Account Category", "खाता श्रेणी"),
                                                .content = content,
                                                .name = QStringLiteral("ngoAccountCategory"),
                                                .minWidth = 400});
  const QPointer<AppDialog> guard(dialog);
  const QPointer<QWidget> origin(context);
  kit::ProviderContainer* owner = &container;
  for (NgoAccountCategory category : paymentEnumValues<NgoAccountCategory>()) {
    // Both labels, in both languages.
    const BiText label(NgoAccountCategoryX::label(category) + QStringLiteral(" / ") +
                       NgoAccountCategoryX::labelHi(category));
    column->addWidget(new AppListTile(
        label,
        [guard, origin, owner, ngoId, done, category] {
          if (!guard) return;
          guard->done(1);
          if (!origin) return;
          AccountFormDialog::open(origin, *owner,
                                  {.tenantType = PaymentTenantType::ngo,
                                   .tenantId = ngoId,
                                   .category = category,
                                   .done = done});
        },
        {.icon = AppIcons::volunteerActivism,
         .chevron = false,
         .name = QStringLiteral("ngoCategory_") + paymentEnumName(category)}));
  }
  return dialog;
}
