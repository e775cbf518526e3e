#include "features/payment_reconciliation/payment_reconciliation_screens.h"

#include "features/payment_reconciliation/presentation/pages/certificate_verify_page.h"

std::vector<AppScreen> paymentReconciliationScreens() {
  return {
      {.path = "/certificate_verify",
       .name = "certificateVerify",
       .title = {"Verify Certificate", "प्रमाण पत्र सत्यापन"},
       .icon = AppIcons::verified,
       .access = {.isPublic = true},
       .build = pageFromRoute<CertificateVerifyPage>()},
  };
}
