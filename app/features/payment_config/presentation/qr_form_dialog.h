#pragma once

#include "features/payment_config/data/payment_config_models.h"
#include "features/payment_config/presentation/payment_form_parts.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

class AppDialog;
class QWidget;

namespace kit {
class ProviderContainer;
}

// The form that adds a payment QR code to a tenant ("QR Code"). Save writes a record with the typed
// payload and calls `done`; "Upload QR Image" makes a record of its own for a picked image, without the
// payload, and leaves the form open.
class QrFormDialog {
 public:
  struct Args {
    PaymentTenantType tenantType = PaymentTenantType::school;
    QString tenantId;
    PaymentFormDone done = {};
  };

  // What the form holds as typed.
  struct Form {
    QString title;
    QString payload;
    QrCodeType type = QrCodeType::staticQr;
    QrPaymentPurpose purpose = QrPaymentPurpose::schoolFees;
  };

  static AppDialog* open(QWidget* context, kit::ProviderContainer& container, Args args);

  // The new record Save writes: an empty title takes the purpose's English label, an empty payload none.
  static PaymentQrCode qrOf(const Form& form, const Args& args);

 private:
  static QCoro::Task<> _runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog, PaymentQrCode qr,
                                PaymentFormDone done);
  static QCoro::Task<> _runUpload(kit::ProviderContainer* container, QPointer<AppDialog> dialog, Form form,
                                  Args args);
};
