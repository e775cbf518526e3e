/*
 * Builds the form dialog for a new payment QR code and carries out its two ways of storing one.
 * The dialog's buttons read the fields through one shared snapshot function at the moment of the
 * press, and qrOf() turns that snapshot into a record. Save then goes through _runSave(), which
 * writes once and reports to the caller's callback, while the upload goes through _runUpload(),
 * which picks an image first and writes the record around it. Both run detached and hold the
 * dialog through a QPointer, because the user can close it during any wait.
 */
#include "features/payment_config/presentation/qr_form_dialog.h"

#include "core/l10n/app_locale.h"
#include "core/storage/firebase_storage_service.h"
#include "core/storage/storage_policy_service.h"
#include "core/storage/storage_upload_denied.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include <QVBoxLayout>

#include <exception>

namespace {

const QString kQrFormTag = QStringLiteral("QrFormDialog");

// "School Fees / स्कूल फीस": both labels in both languages.
template <class E, class Labels>
QList<SelectOption> qrFormChoices() {
  // Each option's value is the enum's name, which open() later turns back into the enum with
  // paymentEnumFrom(); the two have to use the same names.
  QList<SelectOption> out;
  for (E value : paymentEnumValues<E>())
    out << SelectOption{paymentEnumName(value), BiText(Labels::label(value) + QStringLiteral(" / ") + Labels::labelHi(value))};
  return out;
}

}  // namespace

// Leaves the id unset, as the record is new: _runUpload() fills it from the result of its first
// save.
PaymentQrCode QrFormDialog::qrOf(const Form& form, const Args& args) {
  PaymentQrCode qr;
  qr.tenantType = args.tenantType;
  qr.tenantId = args.tenantId;
  qr.qrType = form.type;
  qr.purpose = form.purpose;
  // Trimmed before the test, so a payload of only spaces counts as none and upiPayload stays
  // unset. In the same way a title of "  " for school fees becomes that purpose's label.
  const QString payload = form.payload.trimmed();
  if (!payload.isEmpty()) qr.upiPayload = payload;
  const QString title = form.title.trimmed();
  qr.title = title.isEmpty() ? QrPaymentPurposeX::label(form.purpose) : title;
  qr.isActive = true;
  return qr;
}

AppDialog* QrFormDialog::open(QWidget* context, kit::ProviderContainer& container, Args args) {
  auto* form = new QWidget;
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, AppSpace::s, 0);
  column->setSpacing(AppSpace::s);
  // Every label of this form is English in both languages.
  auto* title = new TextField({.label = BiText("Title"), .name = QStringLiteral("qrTitle")});
  column->addWidget(title);
  auto* type = new SelectBox({.label = BiText("QR Type"), .name = QStringLiteral("qrType")});
  type->setChoices(qrFormChoices<QrCodeType, QrCodeTypeX>(), paymentEnumName(QrCodeType::staticQr));
  column->addWidget(type);
  auto* purpose = new SelectBox({.label = BiText("Purpose"), .name = QStringLiteral("qrPurpose")});
  purpose->setChoices(qrFormChoices<QrPaymentPurpose, QrPaymentPurposeX>(),
                      paymentEnumName(QrPaymentPurpose::schoolFees));
  column->addWidget(purpose);
  auto* payload = new TextField({.label = BiText("UPI Payload (optional)"), .name = QStringLiteral("qrPayload")});
  column->addWidget(payload);
  auto* upload = new AppTextButton(BiText("Upload QR Image"), {}, {.icon = AppIcons::upload});
  upload->setObjectName(QStringLiteral("qrUpload"));
  column->addWidget(upload, 0, Qt::AlignLeft);

  AppDialog* dialog = AppDialog::open(
      context, {.title = BiText("QR Code", "QR कोड"),
                .content = PaymentFormParts::scrolling(form, context, QStringLiteral("qrFormScroll")),
                .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("qrFormCancel")},
                            {.label = BiText("Save"),
                             .tone = DialogTone::primary,
                             .name = QStringLiteral("qrFormSave"),
                             .closes = false}},
                .name = QStringLiteral("qrForm"),
                .minWidth = 480});
  // The button handlers and coroutines keep this guarded pointer, which turns null when the dialog
  // is destroyed, and not the raw one.
  const QPointer<AppDialog> guard(dialog);
  kit::ProviderContainer* owner = &container;
  // Holds the fields as raw pointers, so it may run only while the dialog exists; both handlers
  // below test the guard before they call it.
  const auto typed = [title, type, purpose, payload] {
    return Form{.title = title->text(),
                .payload = payload->text(),
                .type = paymentEnumFrom(type->value(), QrCodeType::staticQr),
                .purpose = paymentEnumFrom(purpose->value(), QrPaymentPurpose::schoolFees)};
  };
  // The form is read once, at the press: edits made while the image is being picked or sent do not
  // reach this upload.
  upload->setAction([owner, guard, typed, args] {
    if (guard) kit::detached(_runUpload(owner, guard, typed(), args), kQrFormTag);
  });
  QObject::connect(dialog, &AppDialog::answered, dialog, [owner, guard, typed, args](int index) {
    // Index 1 is Save and index 0 Cancel, by their order in the button list above. Save does not
    // close the dialog itself, so it can be pressed again during a write; the loading test drops
    // that press, which would otherwise write a second record.
    if (index != 1 || !guard || guard->button(1)->isLoading()) return;
    kit::detached(_runSave(owner, guard, qrOf(typed(), args), args.done), kQrFormTag);
  });
  return dialog;
}

// Takes its arguments by value because the coroutine outlives the call that starts it. The
// container is a plain pointer and has to live until the write ends.
QCoro::Task<> QrFormDialog::_runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog, PaymentQrCode qr,
                                     PaymentFormDone done) {
  if (!dialog) co_return;
  PaymentConfigFirestoreService& config = container->read(paymentConfigFirestoreServiceProvider);
  dialog->button(1)->setLoading(true);
  // The failure is carried out of the catch block so that success and failure share the steps
  // below: check that the dialog still exists, then end the loading state.
  std::optional<QString> error;
  try {
    co_await config.saveQrCode(qr);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!dialog) co_return;
  dialog->button(1)->setLoading(false);
  if (error) {
    PaymentFormParts::showSaveFailure(dialog, *error);
    co_return;
  }
  // The callback is optional. The dialog is not closed here but handed to the callback, still
  // open.
  if (done) done(*dialog);
}

QCoro::Task<> QrFormDialog::_runUpload(kit::ProviderContainer* container, QPointer<AppDialog> dialog, Form form,
                                       Args args) {
  if (!dialog) co_return;
  PaymentConfigFirestoreService& config = container->read(paymentConfigFirestoreServiceProvider);
  FirebaseStorageService& storage = container->read(firebaseStorageServiceProvider);
  std::optional<QByteArray> picked;
  try {
    picked = co_await storage.pickImageBytes();
  } catch (const std::exception& e) {
    // A file that is no image: nothing is saved.
    PaymentFormParts::showRefusal(dialog, QString::fromUtf8(e.what()));
    co_return;
  }
  // No image was picked: ends without a message, unlike a failed pick, which shows its reason.
  if (!picked) co_return;
  // Refused before any record is made, so no record is left without its image.
  if (picked->size() > StoragePolicyService::kMaxPaymentQrBytes) {
    PaymentFormParts::showRefusal(dialog, QStringLiteral("QR image too large."));
    co_return;
  }
  // The image makes its own record, without the typed payload.
  form.payload.clear();
  PaymentQrCode qr = qrOf(form, args);
  try {
    // The order matters: the first save yields the id, the upload needs that id, and the second
    // save stores the image's URL with the record, now carrying its id.
    qr.id = co_await config.saveQrCode(qr);
    qr.imageUrl = co_await config.uploadQrImage(*picked, qr.id, args.tenantId, args.tenantType);
    co_await config.saveQrCode(qr);
  } catch (const StorageUploadDenied& denied) {
    PaymentFormParts::showRefusal(dialog, denied.message());
    co_return;
  } catch (const std::exception& e) {
    PaymentFormParts::showSaveFailure(dialog, QString::fromUtf8(e.what()));
    co_return;
  }
  // Closing the form meanwhile skips only this message.
  if (dialog) AppSnackBar::show(dialog, QStringLiteral("QR uploaded"), {.durationMs = 4000});
}
