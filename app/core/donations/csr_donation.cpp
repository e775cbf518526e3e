/*
 * Turns a company's donation into its stored document and back. Gaps in a document are filled with
 * defaults, so an incomplete one still yields a usable record. The id is not among the written
 * fields; reading takes it as a separate argument.
 */
#include "core/donations/csr_donation.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_fields.h"

CsrDonation CsrDonation::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  CsrDonation c;
  c.id = id;
  c.ngoId = read.text(QStringLiteral("ngoId"), QStringLiteral("ngo_001"));
  c.companyName = read.text(QStringLiteral("companyName"), {});
  c.contactPerson = read.text(QStringLiteral("contactPerson"), {});
  c.contactEmail = read.text(QStringLiteral("contactEmail"), {});
  c.contactMobile = read.text(QStringLiteral("contactMobile"), {});
  // A missing amount becomes 0, which can no longer be told from a stored 0.
  c.amount = read.number(QStringLiteral("amount")).value_or(0);
  // Read without a fallback, unlike the texts above, so a missing agreement stays an empty
  // optional.
  c.agreementDocUrl = read.text(QStringLiteral("agreementDocUrl"));
  c.donatedAt = donation_fields::timeOrNow(read, QStringLiteral("donatedAt"));
  return c;
}

cloud::Map CsrDonation::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"companyName", companyName},
      {"contactPerson", contactPerson},
      {"contactEmail", contactEmail},
      {"contactMobile", contactMobile},
      {"amount", cloud::Value(double(amount))},
      {"agreementDocUrl", nullableText(agreementDocUrl)},
      {"donatedAt", donation_fields::timestampOf(donatedAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}
