#pragma once

#include "core/donations/csr_donation.h"
#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TextField;

namespace kit {
class ProviderContainer;
}

// "/csr_donations": records the contributions companies make from their CSR budgets, lists them newest
// first and exports them as the donor spreadsheet.
class CsrDonationsPage : public QWidget {
  Q_OBJECT
 public:
  explicit CsrDonationsPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void _saveCsr();
  void _showRecords(const DonationFeed<CsrDonation>& feed);
  static QCoro::Task<> _runSave(QPointer<CsrDonationsPage> page, CsrDonation csr);
  static QCoro::Task<> _exportCsrReport(QPointer<CsrDonationsPage> page);

  kit::ProviderContainer& m_container;
  kit::BroadcastStream<DonationFeed<CsrDonation>> m_csrStream;
  TextField* m_company = nullptr;
  TextField* m_contact = nullptr;
  TextField* m_email = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_amount = nullptr;
  QVBoxLayout* m_list = nullptr;
  bool m_saving = false;
};
