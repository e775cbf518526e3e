/*
 * Computes how far a campaign has come, builds its QR text and converts it to and from its stored
 * document. Reading and writing are not exact mirrors, as writing supplies a QR payload where the
 * record has none.
 */
#include "core/donations/donation_campaign.h"

#include "core/cloud/document_reader.h"
#include "kit/money.h"

#include <algorithm>

double DonationCampaign::progress() const {
  // Both amounts are compared in paise. A goal that comes to 0 paise returns early, so the
  // division never meets zero.
  const qint64 goal = kit::paiseOf(goalAmount);
  if (goal <= 0) return 0;
  // 250 of 1000 rupees gives 25000 / 100000 = 0.25, and 1500 of 1000 is held at 1.
  return std::clamp(double(kit::paiseOf(raisedAmount)) / double(goal), 0.0, 1.0);
}

QString DonationCampaign::buildQrPayload(const QString& ngoId, const QString& campaignId) {
  return QStringLiteral("TESSARO|donate|") + ngoId + QStringLiteral("|campaign|") + campaignId;
}

DonationCampaign DonationCampaign::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  DonationCampaign c;
  c.id = id;
  c.ngoId = read.text(QStringLiteral("ngoId"), QStringLiteral("ngo_001"));
  c.schoolId = read.text(QStringLiteral("schoolId"));
  c.title = read.text(QStringLiteral("title"), {});
  c.titleHi = read.text(QStringLiteral("titleHi"), {});
  c.description = read.text(QStringLiteral("description"), {});
  c.goalAmount = read.number(QStringLiteral("goalAmount")).value_or(0);
  c.raisedAmount = read.number(QStringLiteral("raisedAmount")).value_or(0);
  c.category = DonationCategoryX::fromName(read.text(QStringLiteral("category"), {}));
  c.isActive = read.boolean(QStringLiteral("isActive")).value_or(true);
  c.qrPayload = read.text(QStringLiteral("qrPayload"));
  return c;
}

// A campaign not yet saved has an empty id, so the payload made here would end right after
// "|campaign|"; saveCampaign replaces it once the new id is known.
cloud::Map DonationCampaign::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"schoolId", nullableText(schoolId)},
      {"title", title},
      {"titleHi", titleHi},
      {"description", description},
      {"goalAmount", cloud::Value(double(goalAmount))},
      {"raisedAmount", cloud::Value(double(raisedAmount))},
      {"category", DonationCategoryX::name(category)},
      {"isActive", isActive},
      {"qrPayload", qrPayload.value_or(buildQrPayload(ngoId, id))},
      {"updatedAt", cloud::FieldValue::serverTimestamp()},
  };
}
