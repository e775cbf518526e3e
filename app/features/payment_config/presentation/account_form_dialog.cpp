/*
 * Shows a dialog for adding a payment account and saves what was typed. The open method builds the
 * fields and ticks; pressing Save collects them into a Form, which accountOf turns into an account
 * or a refusal message. An accepted account goes to _runSave, which writes it while the dialog
 * stays open with its button loading. The dialog or the page behind it may vanish during that
 * wait, so both are held by guarded pointers.
 */
#include "features/payment_config/presentation/account_form_dialog.h"

#include "core/l10n/app_locale.h"
#include "core/theme/app_tokens.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/text_field.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

const QString kAccountFormTag = QStringLiteral("AccountFormDialog");

// Blank input counts as no value: "  " gives nullopt, while " a@b " gives "a@b".
std::optional<QString> accountFormOptional(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// Only the account name and the bank are required. An empty account number or IFSC code is kept as
// an empty string, whereas an empty UPI id or contact number becomes no value. The id and the
// creation time stay at their defaults.
std::variant<PaymentAccount, QString> AccountFormDialog::accountOf(const Form& form, const Args& args) {
  if (form.accountName.trimmed().isEmpty() || form.bankName.trimmed().isEmpty())
    return ::tr("Enter account name and bank", "खाता नाम और बैंक भरें");
  PaymentAccount a;
  a.tenantType = args.tenantType;
  a.tenantId = args.tenantId;
  a.accountName = form.accountName.trimmed();
  a.bankName = form.bankName.trimmed();
  a.accountNumber = form.accountNumber.trimmed();
  a.ifscCode = form.ifscCode.trimmed();
  a.upiId = accountFormOptional(form.upiId);
  a.contactNumber = accountFormOptional(form.contactNumber);
  a.enabledMethods = form.methods;
  a.ngoCategory = args.category;
  a.isPrimary = form.primary;
  a.isActive = true;
  return a;
}

AppDialog* AccountFormDialog::open(QWidget* context, kit::ProviderContainer& container, Args args) {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, AppSpace::s, 0);
  column->setSpacing(AppSpace::s);
  const auto field = [column](BiText label, const char* name, Qt::InputMethodHints hints) {
    auto* f = new TextField({.label = std::move(label), .name = QString::fromLatin1(name)});
    f->edit()->setInputMethodHints(hints);
    column->addWidget(f);
    return f;
  };
  auto* name = field(BiText("Account Name", "खाता नाम"), "accountName", Qt::ImhNone);
  auto* bank = field(BiText("Bank Name", "बैंक का नाम"), "accountBank", Qt::ImhNone);
  auto* number = field(BiText("Account Number", "खाता नंबर"), "accountNumber", Qt::ImhDigitsOnly);
  auto* ifsc = field(BiText("IFSC Code", "IFSC कोड"), "accountIfsc", Qt::ImhNone);
  auto* upi = field(BiText("UPI ID", "यूपीआई आईडी"), "accountUpi", Qt::ImhNone);
  auto* contact = field(BiText("Contact Number", "संपर्क नंबर"), "accountContact", Qt::ImhDialableCharactersOnly);

  auto* primaryRow = new QHBoxLayout;
  // English in both languages.
  primaryRow->addWidget(new AppText(BiText("Primary Account"), {.role = AppType::bodyLarge}), 1);
  auto* primary = new AppSwitch;
  primary->setObjectName(QStringLiteral("accountPrimary"));
  primary->setChecked(true);
  primaryRow->addWidget(primary);
  column->addLayout(primaryRow);

  // The saved list keeps the order of ticking.
  auto methods = std::make_shared<QList<PaymentMethodType>>(
      QList<PaymentMethodType>{PaymentMethodType::upi, PaymentMethodType::bankTransfer, PaymentMethodType::cash});
  for (PaymentMethodType m : paymentEnumValues<PaymentMethodType>()) {
    // Both labels, in both languages.
    auto* tick = new QCheckBox(PaymentMethodTypeX::label(m) + QStringLiteral(" / ") + PaymentMethodTypeX::labelHi(m));
    tick->setObjectName(QStringLiteral("accountMethod_") + paymentEnumName(m));
    // Set before the signal is connected, so the starting state does not run the handler.
    tick->setChecked(methods->contains(m));
    // Removing first rules out duplicates and moves a method ticked again to the end: from upi,
    // bankTransfer, cash, unticking and reticking upi leaves bankTransfer, cash, upi.
    QObject::connect(tick, &QCheckBox::toggled, tick, [methods, m](bool on) {
      methods->removeAll(m);
      if (on) methods->append(m);
    });
    column->addWidget(tick);
  }

  // Save has closes set to false so that a refusal or a failed write leaves the typed values on
  // screen.
  AppDialog* dialog = AppDialog::open(
      context, {.title = BiText("Payment Account", "भुगतान खाता"),
                .content = PaymentFormParts::scrolling(form, context, QStringLiteral("accountFormScroll")),
                .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("accountFormCancel")},
                            {.label = BiText("Save", "सेव"),
                             .tone = DialogTone::primary,
                             .name = QStringLiteral("accountFormSave"),
                             .closes = false}},
                .name = QStringLiteral("accountForm"),
                .minWidth = 480});
  const QPointer<AppDialog> guard(dialog);
  const QPointer<QWidget> origin(context);
  // The handler below captures by value, so the container goes in as a pointer and must outlive
  // the dialog.
  kit::ProviderContainer* owner = &container;
  QObject::connect(dialog, &AppDialog::answered, dialog,
                   [=](int index) {
                     // Index 1 is Save, by its place in the button list above; reordering the
                     // buttons would break this test. The loading check stops a second press from
                     // writing the account twice while the first save is running.
                     if (index != 1 || !guard || guard->button(1)->isLoading()) return;
                     const Form typed{.accountName = name->text(),
                                      .bankName = bank->text(),
                                      .accountNumber = number->text(),
                                      .ifscCode = ifsc->text(),
                                      .upiId = upi->text(),
                                      .contactNumber = contact->text(),
                                      .primary = primary->isChecked(),
                                      .methods = *methods};
                     std::variant<PaymentAccount, QString> built = accountOf(typed, args);
                     if (const QString* refused = std::get_if<QString>(&built)) {
                       AppSnackBar::show(guard, *refused);
                       return;
                     }
                     // The slot cannot wait for a coroutine, so the save runs detached with its
                     // own copies of the account and the callback.
                     kit::detached(_runSave(owner, guard, origin, std::get<PaymentAccount>(built), args.done),
                                   kAccountFormTag);
                   });
  return dialog;
}

QCoro::Task<> AccountFormDialog::_runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog,
                                          QPointer<QWidget> context, PaymentAccount account, PaymentFormDone done) {
  if (!dialog) co_return;
  PaymentConfigFirestoreService& config = container->read(paymentConfigFirestoreServiceProvider);
  dialog->button(1)->setLoading(true);
  // The error is kept aside so that success and failure share the check and the button reset after
  // the wait.
  std::optional<QString> error;
  try {
    co_await config.saveAccount(account);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // The dialog may have been destroyed during the save. Then no message is shown and the callback
  // is not run, even if the account was written.
  if (!dialog) co_return;
  dialog->button(1)->setLoading(false);
  if (error) {
    PaymentFormParts::showSaveFailure(dialog, *error);
    co_return;
  }
  // The message prefers the widget that opened the dialog, since the callback may close the
  // dialog; the dialog serves only if that widget is gone.
  QWidget* over = context ? context.data() : static_cast<QWidget*>(dialog.data());
  AppSnackBar::show(over, ::tr("Account saved ✓", "खाता सेव ✓"), {.background = AppColors::color(AppColors::success)});
  // Comes last because the callback receives the dialog and may close it; nothing here touches the
  // dialog afterwards.
  if (done) done(*dialog);
}
