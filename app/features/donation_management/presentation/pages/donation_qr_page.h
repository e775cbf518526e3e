#pragma once

#include "core/donations/donation_campaign.h"
#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include "core/l10n/bi_text.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/donation_qr": the NGO's scan-to-donate codes for printing or display: one for general donations, one
// for each of the three built-in schools and one for each campaign, active or not. Each card also opens
// the donation page for what its code names.
class DonationQrPage : public QWidget {
  Q_OBJECT
 public:
  explicit DonationQrPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  struct SchoolEntry {
    const char* id;
    const char* name;
  };
  static const QList<SchoolEntry>& builtInSchools();

 private:
  QWidget* _card(const BiText& title, const QString& payload, const QString& route);
  void _showCampaigns(const DonationFeed<DonationCampaign>& feed);
  void _open(const QString& route);

  kit::ProviderContainer& m_container;
  kit::BroadcastStream<DonationFeed<DonationCampaign>> m_campaignStream;
  QVBoxLayout* m_campaignList = nullptr;
};
