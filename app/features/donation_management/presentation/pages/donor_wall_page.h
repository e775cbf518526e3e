#pragma once

#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// "/donor_wall": a wall of thanks to the NGO's 100 latest donors, open to everyone. Donors who asked not
// to be shown stand on it as "Anonymous Donor"; it reads only the donations' public records.
class DonorWallPage : public QWidget {
  Q_OBJECT
 public:
  explicit DonorWallPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

 private:
  void _show(const DonationFeed<PublicDonation>& feed);
  void _donate();

  kit::ProviderContainer& m_container;
  kit::BroadcastStream<DonationFeed<PublicDonation>> m_wallStream;
  QStackedLayout* m_views = nullptr;
  QWidget* m_content = nullptr;
  QVBoxLayout* m_list = nullptr;
};
