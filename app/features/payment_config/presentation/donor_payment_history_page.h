#pragma once

#include "core/auth/domain/app_user.h"
#include "core/donations/donation_record.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The donor's own donations to the NGO that may be shown, as the server hands them back.
class DonorDonationsTab : public QWidget {
  Q_OBJECT
 public:
  explicit DonorDonationsTab(QWidget* parent = nullptr);

  void setDonations(const QList<DonationRecord>& donations);
  // Those the tab lists: shown publicly, and with a donor name or e-mail.
  static QList<DonationRecord> listed(const QList<DonationRecord>& donations);
  // "₹2501 — Meera"; "Education | UPI\nReceipt: DON-2026-000001"
  static QString titleLine(const DonationRecord& donation);
  static QString subtitleLine(const DonationRecord& donation);
  const QList<DonationRecord>& shown() const { return m_shown; }

 private:
  QList<DonationRecord> m_shown;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
};

// The receipts of the user's approved payments to the NGO, following the store live.
class DonorReceiptsTab : public QWidget {
  Q_OBJECT
 public:
  DonorReceiptsTab(kit::ProviderContainer& container, AppUser user, QWidget* parent = nullptr);

  void start(const QString& ngoId);
  void setOrganisation(const QString& name) { m_organisation = name; }
  const QString& organisation() const { return m_organisation; }
  QStringList shownIds() const;
  // "₹1500"; "Receipt: RCP-1234567", or the transaction's id without a receipt number.
  static QString titleLine(const PaymentTransaction& transaction);
  static QString subtitleLine(const PaymentTransaction& transaction);
  bool downloadReceipt(const QString& transactionId);
  bool downloading() const { return m_downloading; }

 private:
  void _render();
  static QCoro::Task<> _runDownload(QPointer<DonorReceiptsTab> tab, PaymentTransaction transaction);

  kit::ProviderContainer& m_container;
  AppUser m_user;
  QString m_organisation;
  QList<PaymentTransaction> m_transactions;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentTransaction>>> m_stream;
  kit::Subscription m_subscription;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  bool m_downloading = false;
};

// The way to the donation certificate download.
class DonorCertificatesTab : public QWidget {
  Q_OBJECT
 public:
  explicit DonorCertificatesTab(QWidget* parent = nullptr);
};

// "/donor_payments": a donor's donations to the NGO, the receipts of their approved payments to it, and
// the way to their certificates. The NGO is the user's, else that of the user's school, else "ngo_001".
class DonorPaymentHistoryPage : public QWidget {
  Q_OBJECT
 public:
  explicit DonorPaymentHistoryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  QTabBar* tabs() const { return m_tabs; }
  DonorDonationsTab* donationsTab() const { return m_donations; }
  DonorReceiptsTab* receiptsTab() const { return m_receipts; }
  DonorCertificatesTab* certificatesTab() const { return m_certificates; }
  // None until the NGO is known.
  const std::optional<QString>& ngoId() const { return m_ngoId; }
  bool loading() const { return m_loading; }

 private:
  static QCoro::Task<> _start(QPointer<DonorPaymentHistoryPage> page);

  kit::ProviderContainer& m_container;
  AppUser m_user;
  std::optional<QString> m_ngoId;
  bool m_loading = true;
  QTabBar* m_tabs = nullptr;
  DonorDonationsTab* m_donations = nullptr;
  DonorReceiptsTab* m_receipts = nullptr;
  DonorCertificatesTab* m_certificates = nullptr;
};
