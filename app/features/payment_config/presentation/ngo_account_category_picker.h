#pragma once

#include "features/payment_config/data/payment_config_models.h"
#include "features/payment_config/presentation/payment_form_parts.h"

#include <QString>

class AppDialog;
class QWidget;

namespace kit {
class ProviderContainer;
}

// Asks for the fund of a new NGO account ("Account Category"). A choice closes the picker and opens
// the account form for that fund, handing it `done`; closing the picker opens nothing.
class NgoAccountCategoryPicker {
 public:
  static AppDialog* open(QWidget* context, kit::ProviderContainer& container, QString ngoId, PaymentFormDone done);
};
