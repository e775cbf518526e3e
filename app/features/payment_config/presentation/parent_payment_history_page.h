#pragma once

#include "core/auth/domain/app_user.h"
#include "features/fees_management/data/fees_firestore_service.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class AppText;
class QTabBar;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The school's fee QR codes and accounts to pay to, and the hand-made submission of a payment.
class ParentPayTab : public QWidget {
  Q_OBJECT
 public:
  ParentPayTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent = nullptr);

  // The shown fee QR codes' titles and their payloads.
  QStringList qrTitles() const;
  QStringList qrPayloads() const;
  // Each account tile: its title, then its two lines joined by a line break.
  QStringList accountLines() const;
  AppDialog* openSubmission();
  // The submission's amount as typed: whole paise above 0, else none (nothing is sent).
  static std::optional<qint64> submittedPaise(const QString& typed);
  // " | ***4321"
  static QString maskedTail(const QString& accountNumber);

 private:
  void _render();
  static QCoro::Task<> _runSubmit(QPointer<ParentPayTab> tab, QPointer<AppDialog> dialog, QPointer<AppText> failure,
                                  double amount, PaymentMethodType method, std::optional<QString> reference);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  AppUser m_user;
  QList<PaymentAccount> m_accounts;
  QList<PaymentQrCode> m_qrCodes;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentAccount>>> m_accountStream;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentQrCode>>> m_qrStream;
  kit::Subscription m_accountSubscription;
  kit::Subscription m_qrSubscription;
  QWidget* m_qrBox = nullptr;
  QVBoxLayout* m_qrList = nullptr;
  QWidget* m_accountBox = nullptr;
  QVBoxLayout* m_accountList = nullptr;
  QStringList m_qrTitles;
  QStringList m_qrPayloads;
  QStringList m_accountLines;
};

// The signed-in payer's own submissions, newest first; an approved one gives its receipt.
class ParentHistoryTab : public QWidget {
  Q_OBJECT
 public:
  ParentHistoryTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent = nullptr);

  QStringList shownIds() const;
  // Each card: title, subtitle, and "download" when the receipt can be had.
  QStringList cardLines(const QString& transactionId) const;
  bool downloadReceipt(const QString& transactionId);

  // "₹1500 — Approved"; "UPI | 5/3/2026"
  static QString titleLine(const PaymentTransaction& transaction);
  static QString subtitleLine(const PaymentTransaction& transaction);

 private:
  void _render();
  static QCoro::Task<> _runDownload(QPointer<ParentHistoryTab> tab, PaymentTransaction transaction);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  AppUser m_user;
  QList<PaymentTransaction> m_transactions;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentTransaction>>> m_stream;
  kit::Subscription m_subscription;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  bool m_downloading = false;
};

// The school's outstanding fees, loaded each time the tab is shown. A parent sees the rows of their
// own linked children only; the school's staff see every row.
class ParentPendingTab : public QWidget {
  Q_OBJECT
 public:
  ParentPendingTab(kit::ProviderContainer& container, QString schoolId, AppUser user, QWidget* parent = nullptr);

  // Each card's title and subtitle.
  QStringList cardLines() const { return m_lines; }
  int loads() const { return m_loads; }
  // The rows `user` may see.
  static QList<StudentFeeStatus> visibleRows(const QList<StudentFeeStatus>& rows, const AppUser& user);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _render(const QList<StudentFeeStatus>& rows);
  static QCoro::Task<> _load(QPointer<ParentPendingTab> tab);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  AppUser m_user;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  QStringList m_lines;
  int m_loads = 0;
};

// Fee payments of a parent ("/parent_payments"): pay to the school's QR code or account, submit the
// payment for the school to verify, follow it, and see what is still owed. Works on the effective school.
class ParentPaymentHistoryPage : public QWidget {
  Q_OBJECT
 public:
  explicit ParentPaymentHistoryPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  QTabBar* tabs() const { return m_tabs; }
  ParentPayTab* payTab() const { return m_pay; }
  ParentHistoryTab* historyTab() const { return m_history; }
  ParentPendingTab* pendingTab() const { return m_pending; }

 private:
  QTabBar* m_tabs = nullptr;
  ParentPayTab* m_pay = nullptr;
  ParentHistoryTab* m_history = nullptr;
  ParentPendingTab* m_pending = nullptr;
};
