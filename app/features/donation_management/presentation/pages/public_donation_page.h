#pragma once

#include "core/donations/donation_campaign.h"
#include "core/donations/donation_firestore_service.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppSwitch;
class AppText;
class CommonPrimaryButton;
class QrCodeView;
class QVBoxLayout;
class SelectBox;
class TextField;

namespace kit {
class ProviderContainer;
struct RouterState;
}  // namespace kit

// "/donate": anyone, signed in or not, gives money to the NGO, for a campaign or a school when the
// address names one ("campaignId", "schoolId"). Shows the NGO's totals and active campaigns, takes the
// donor's details, runs the donation through the payment service and, once it is recorded, writes the
// receipt and the thank-you certificate and hands both on. An address whose campaign or school is not one
// plain id shows "Invalid donation link" and no form.
class PublicDonationPage : public QWidget {
  Q_OBJECT
 public:
  PublicDonationPage(kit::ProviderContainer& container, std::optional<QString> campaignId,
                     std::optional<QString> schoolId, QWidget* parent = nullptr);
  static QWidget* fromRoute(kit::ProviderContainer& container, const kit::RouterState& state);

  // Whether a campaign or school id from an address or a scanned text can stand in a donation: one path
  // segment holding no "|".
  static bool isLinkId(const QString& id);

  bool isLinkValid() const { return m_linkValid; }
  bool isProcessing() const { return m_processing; }
  const std::optional<QString>& campaignId() const { return m_campaignId; }
  const std::optional<QString>& schoolId() const { return m_schoolId; }
  TextField* nameField() const { return m_name; }
  TextField* emailField() const { return m_email; }
  TextField* mobileField() const { return m_mobile; }
  TextField* cityField() const { return m_city; }
  TextField* stateField() const { return m_state; }
  TextField* amountField() const { return m_amount; }
  SelectBox* categoryBox() const { return m_category; }
  SelectBox* methodBox() const { return m_method; }
  AppSwitch* publicSwitch() const { return m_public; }
  CommonPrimaryButton* donateButton() const { return m_donate; }
  QrCodeView* qrCode() const { return m_qr; }
  // As the donate button does.
  void donate();

 private:
  QWidget* _buildForm();
  QWidget* _statsBanner(const DonationStats& stats);
  void _showCampaigns(const DonationFeed<DonationCampaign>& feed);
  void _setProcessing(bool processing);
  void _push(const QString& route);
  static QCoro::Task<> _runStats(QPointer<PublicDonationPage> page);
  static QCoro::Task<> _runDonation(QPointer<PublicDonationPage> page, DonationRecord donation);

  kit::ProviderContainer& m_container;
  std::optional<QString> m_campaignId;
  std::optional<QString> m_schoolId;
  bool m_linkValid = true;
  bool m_processing = false;
  kit::BroadcastStream<DonationFeed<DonationCampaign>> m_campaignStream;
  QVBoxLayout* m_statsSlot = nullptr;
  QWidget* m_statsLoading = nullptr;
  QWidget* m_campaigns = nullptr;
  QVBoxLayout* m_campaignList = nullptr;
  TextField* m_name = nullptr;
  TextField* m_email = nullptr;
  TextField* m_mobile = nullptr;
  TextField* m_city = nullptr;
  TextField* m_state = nullptr;
  TextField* m_amount = nullptr;
  SelectBox* m_category = nullptr;
  SelectBox* m_method = nullptr;
  AppSwitch* m_public = nullptr;
  CommonPrimaryButton* m_donate = nullptr;
  QrCodeView* m_qr = nullptr;
};
