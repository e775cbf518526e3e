#pragma once

#include "features/payment_config/data/payment_config_models.h"
#include "features/payment_config/presentation/payment_form_parts.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>
#include <variant>

class AppDialog;
class QWidget;

namespace kit {
class ProviderContainer;
}

// The form that adds a bank and UPI account to a tenant ("Payment Account"). Save writes a new account
// and calls `done`; a primary one leaves it the tenant's only primary account.
class AccountFormDialog {
 public:
  struct Args {
    PaymentTenantType tenantType = PaymentTenantType::school;
    QString tenantId;
    // Only for an NGO's account.
    std::optional<NgoAccountCategory> category = std::nullopt;
    PaymentFormDone done = {};
  };

  // What the form holds as typed.
  struct Form {
    QString accountName;
    QString bankName;
    QString accountNumber;
    QString ifscCode;
    QString upiId;
    QString contactNumber;
    bool primary = true;
    // In the order they were ticked.
    QList<PaymentMethodType> methods;
  };

  static AppDialog* open(QWidget* context, kit::ProviderContainer& container, Args args);

  // The new account Save writes, or the message that refuses it (no name or no bank).
  static std::variant<PaymentAccount, QString> accountOf(const Form& form, const Args& args);

 private:
  static QCoro::Task<> _runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog,
                                QPointer<QWidget> context, PaymentAccount account, PaymentFormDone done);
};
