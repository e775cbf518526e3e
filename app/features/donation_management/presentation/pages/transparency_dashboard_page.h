#pragma once

#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppText;
class PieChart;
class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/transparency": the NGO's accounts at a glance for everyone: received, used and left, the donors,
// the latest public donations and the expenses per project, with the statistics and expense reports.
// It reads only what the public may: the donations' public records and the utilization.
class TransparencyDashboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit TransparencyDashboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Reads the statistics once more (the pull on the list); the figures keep following the stream.
  void refresh();

 private:
  void _showStats(const DonationStatsFeed& feed);
  void _showRecent(const DonationFeed<PublicDonation>& feed);
  void _showExpenses(const DonationFeed<UtilizationRecord>& feed);
  static QCoro::Task<> _reread(QPointer<TransparencyDashboardPage> page);
  static QCoro::Task<> _exportPdf(QPointer<TransparencyDashboardPage> page);
  static QCoro::Task<> _exportExcel(QPointer<TransparencyDashboardPage> page);

  kit::ProviderContainer& m_container;
  kit::BroadcastStream<DonationStatsFeed> m_statsStream;
  kit::BroadcastStream<DonationFeed<PublicDonation>> m_recentStream;
  kit::BroadcastStream<DonationFeed<UtilizationRecord>> m_expenseStream;
  std::optional<DonationStats> m_stats;
  QStackedLayout* m_views = nullptr;
  QWidget* m_content = nullptr;
  AppText* m_raised = nullptr;
  PieChart* m_pie = nullptr;
  AppText* m_utilized = nullptr;
  AppText* m_balance = nullptr;
  AppText* m_donors = nullptr;
  QVBoxLayout* m_recent = nullptr;
  QVBoxLayout* m_expenses = nullptr;
};
