#pragma once

#include "core/donations/donation_enums.h"

#include "cloud/value.h"

#include <QString>

#include <optional>

// A fundraising campaign of an NGO ("ngos/{ngoId}/campaigns"); its raised amount moves only by the
// database's atomic increment when a donation for it is saved.
struct DonationCampaign {
  QString id;
  QString ngoId = QStringLiteral("ngo_001");
  std::optional<QString> schoolId;
  QString title;
  QString titleHi;
  QString description;
  double goalAmount = 0;
  double raisedAmount = 0;
  DonationCategory category = DonationCategory::generalFund;
  bool isActive = true;
  std::optional<QString> qrPayload;

  // The share of the goal raised, 0 to 1; 0 while there is no goal above 0.
  double progress() const;
  // The scan-to-donate text: "TESSARO|donate|<ngoId>|campaign|<campaignId>".
  static QString buildQrPayload(const QString& ngoId, const QString& campaignId);

  static DonationCampaign fromFirestore(const QString& id, const cloud::Map& data);
  // "ngoId" to "qrPayload" in field order (no payload: the one buildQrPayload makes of the record's
  // NGO and id), then "updatedAt" as server time.
  cloud::Map toFirestore() const;

  bool operator==(const DonationCampaign&) const = default;
};
