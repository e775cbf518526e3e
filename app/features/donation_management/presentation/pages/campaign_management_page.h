#pragma once

#include "core/donations/donation_campaign.h"
#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AppDialog;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/campaigns": the NGO's fund-raising campaigns with their progress and scan-to-donate codes; new
// campaigns are made in the "New Campaign" dialog, and the statistics report is exported from here.
class CampaignManagementPage : public QWidget {
  Q_OBJECT
 public:
  explicit CampaignManagementPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  // Opens "New Campaign" over the page; tests fill and answer it.
  AppDialog* _showCreateDialog();

 private:
  void _showCampaigns(const DonationFeed<DonationCampaign>& feed);
  static QCoro::Task<> _runCreate(QPointer<CampaignManagementPage> page, QPointer<AppDialog> dialog,
                                  DonationCampaign campaign);
  static QCoro::Task<> _exportReport(QPointer<CampaignManagementPage> page);

  kit::ProviderContainer& m_container;
  kit::BroadcastStream<DonationFeed<DonationCampaign>> m_campaignStream;
  QVBoxLayout* m_list = nullptr;
  bool m_creating = false;
};
