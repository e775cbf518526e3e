#pragma once

#include "core/donations/donation_enums.h"
#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>

#include <optional>

struct DonationRecord;

// What the public pages may know of a donation ("ngos/{ngoId}/public_donations/{donationId}", the same id
// as the donation): never the donor's mobile, e-mail, receipt or payment ids, which only the NGO's
// administrators read. The store writes it in the batch of every save of the donation.
struct PublicDonation {
  QString id;
  // The donor's name, or "Anonymous Donor" when the donor asked not to be shown: a hidden name never
  // leaves the administrators' records.
  QString donorName;
  bool showPublicly = true;
  QString city;
  QString state;
  QString purpose;
  DonationCategory category = DonationCategory::generalFund;
  double amount = 0;
  DonationStatus status = DonationStatus::completed;
  kit::LocalDateTime donatedAt = kit::LocalDateTime::now();
  std::optional<QString> campaignId;
  // One donor's donations share it; it cannot be turned back into the contact (see donorKeyOf).
  QString donorKey;

  // The donor's name, or "Anonymous Donor" / "गुमनाम दाता" in the language shown.
  QString displayName() const;

  // The projection of a stored donation (the purpose as the store writes it).
  static PublicDonation of(const DonationRecord& donation);
  // A missing key takes its default as in DonationRecord; a value of another type throws
  // std::invalid_argument.
  static PublicDonation fromFirestore(const QString& id, const cloud::Map& data);
  // The keys "donorName" to "donorKey"; "donatedAt" as a timestamp of the same instant.
  cloud::Map toFirestore() const;

  bool operator==(const PublicDonation&) const = default;
};

// The key under which the leaderboard gathers one donor's donations: the mobile without spaces or dashes,
// else the e-mail trimmed and in lower case, else the name trimmed, each marked with its kind so that a name
// never meets a number.
QString leaderboardKeyOf(const DonationRecord& donation);
// The SHA-256 (hex) of the NGO id and the leaderboard key: donations of one donor share it within one
// NGO, and nobody reading the public records learns the mobile or e-mail behind it.
QString donorKeyOf(const DonationRecord& donation);
