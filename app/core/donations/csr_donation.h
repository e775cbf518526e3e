#pragma once

#include "kit/date_time.h"

#include "cloud/value.h"

#include <QString>

#include <optional>

// A company's donation under corporate social responsibility ("ngos/{ngoId}/csr_donations").
struct CsrDonation {
  QString id;
  QString ngoId = QStringLiteral("ngo_001");
  QString companyName;
  QString contactPerson;
  QString contactEmail;
  QString contactMobile;
  double amount = 0;
  std::optional<QString> agreementDocUrl;  // where the signed agreement lies
  kit::LocalDateTime donatedAt = kit::LocalDateTime::now();

  static CsrDonation fromFirestore(const QString& id, const cloud::Map& data);
  // "ngoId" to "donatedAt" in field order (the amount a real, no agreement an explicit null), then
  // "createdAt" as server time.
  cloud::Map toFirestore() const;

  bool operator==(const CsrDonation&) const = default;
};
