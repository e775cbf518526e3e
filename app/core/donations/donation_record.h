#pragma once

#include "core/donations/donation_enums.h"
#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>

#include <optional>

// One donation of an NGO ("ngos/{ngoId}/donations"). This is the one stored form of a donation: the
// document templates and the payments read and write donations through it. Amounts are rupee reals.
struct DonationRecord {
  QString id;  // the document's id; empty before the store assigns one
  QString ngoId = QStringLiteral("ngo_001");
  std::optional<QString> schoolId;
  std::optional<QString> campaignId;
  QString donorName;
  QString donorEmail;
  QString donorMobile;
  QString city;
  QString state;
  double amount = 0;
  DonationCategory category = DonationCategory::generalFund;
  QString purpose;
  PaymentMethod paymentMethod = PaymentMethod::razorpay;
  DonationStatus status = DonationStatus::completed;
  bool showPublicly = true;
  QString receiptNumber;
  std::optional<QString> qrVerificationCode;
  std::optional<QString> razorpayPaymentId;
  std::optional<QString> razorpayOrderId;
  bool isCsr = false;
  std::optional<QString> companyName;
  std::optional<QString> impactMessage;
  kit::LocalDateTime donatedAt = kit::LocalDateTime::now();

  // The donor's name, or "Anonymous Donor" / "गुमनाम दाता" when they asked not to be shown.
  QString displayName() const;

  // A missing key takes its default (a missing time the time of reading, an unknown enum name its
  // fallback member, any number as the amount); a value of another type throws std::invalid_argument.
  static DonationRecord fromFirestore(const QString& id, const cloud::Map& data);
  // The 23 keys "ngoId" to "createdAt" in field order: absent optional texts as explicit nulls, the
  // amount always a real, enums by member name, an empty purpose as the category's English label,
  // "donatedAt" as a timestamp of the same instant and "createdAt" as server time.
  cloud::Map toFirestore() const;

  bool operator==(const DonationRecord&) const = default;
};
