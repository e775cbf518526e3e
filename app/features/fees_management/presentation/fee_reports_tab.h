#pragma once

#include "features/fees_management/data/fees_firestore_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppText;
class CommonPrimaryButton;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// Today's collection, the button that sends due reminders, and the pending dues (asked for again at
// every change of today's payments).
class FeeReportsTab : public QWidget {
  Q_OBJECT
 public:
  FeeReportsTab(kit::ProviderContainer& container, QString schoolId, QWidget* parent = nullptr);

  // "₹<sum, no decimals> · <n> payments".
  QString collectionLine() const;
  // One entry per row shown: "<student id>|₹<balance, no decimals>"; empty while "No pending fees".
  QStringList pendingLines() const { return m_pending; }
  bool reportArrived() const { return m_reportArrived; }
  CommonPrimaryButton* reminderButton() const { return m_remind; }
  void sendReminders();

 private:
  void _paymentsArrived(const QList<FeePayment>& payments);
  void _renderReport(const QList<StudentFeeStatus>& rows);
  static QCoro::Task<> _runReport(QPointer<FeeReportsTab> tab, int generation);
  static QCoro::Task<> _runReminders(QPointer<FeeReportsTab> tab);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  std::optional<kit::BroadcastStream<FeePaymentsFeed>> m_stream;
  kit::Subscription m_subscription;
  AppText* m_collection = nullptr;
  CommonPrimaryButton* m_remind = nullptr;
  QWidget* m_reportBox = nullptr;
  QVBoxLayout* m_report = nullptr;
  QStringList m_pending;
  bool m_reportArrived = false;
  int m_generation = 0;
  bool m_reminding = false;
};
