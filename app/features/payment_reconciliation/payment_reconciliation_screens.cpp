#include "features/payment_reconciliation/payment_reconciliation_screens.h"

#include "features/payment_reconciliation/presentation/pages/certificate_verify_page.h"
#include "features/payment_reconciliation/presentation/pages/reconciliation_reports_page.h"

std::vector<AppScreen> paymentReconciliationScreens() {
  return {
      {.path = "/certificate_verify",
       .name = "certificateVerify",
       .title = {"Verify Certificate", "प्रमाण पत्र सत्यापन"},
       .icon = AppIcons::verified,
       .access = {.isPublic = true},
       .build = pageFromRoute<CertificateVerifyPage>()},
      // The NGO's finance view reads the NGO's donations, its reconciliation log and every gateway
      // event: only the NGO and super administrators may read those, so no school role opens it.
      {.path = "/reconciliation_reports",
       .name = "reconciliationReports",
       .title = {"Payment Reports", "भुगतान रिपोर्ट"},
       .icon = AppIcons::accountBalance,
       .access = {.roles = RoleSet::none()},
       .build = pageOf<ReconciliationReportsPage>()},
  };
}
