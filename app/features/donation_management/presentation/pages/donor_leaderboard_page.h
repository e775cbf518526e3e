#pragma once

#include "features/donation_management/data/services/ngo_badge_service.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;
class SegmentedChoice;

namespace kit {
class ProviderContainer;
}

// "/donor_leaderboard": the NGO's donors ranked by what they gave, all time, this month and the CSR
// companies, with their badges. Open to everyone: a visitor sees the donors' public ranking, the NGO's
// administrators the whole one with the companies.
class DonorLeaderboardPage : public QWidget {
  Q_OBJECT
 public:
  explicit DonorLeaderboardPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Builds both leaderboards again; the lists shown stay until the new ones are in.
  void refresh();

 private:
  void _choose(const QString& segment);
  void _showList();
  static QCoro::Task<> _load(QPointer<DonorLeaderboardPage> page);

  kit::ProviderContainer& m_container;
  QStackedLayout* m_views = nullptr;
  QWidget* m_content = nullptr;
  SegmentedChoice* m_segments = nullptr;
  QVBoxLayout* m_list = nullptr;
  QString m_segment;
  QList<LeaderboardEntry> m_all;
  QList<LeaderboardEntry> m_monthly;
  QList<LeaderboardEntry> m_csr;
};
