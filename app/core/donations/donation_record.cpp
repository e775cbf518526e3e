/*
 * Maps a donation between its stored document and the record in memory, and picks the name to show
 * for it. fromFirestore and toFirestore mirror each other key by key, so a field added to one has
 * to be added to the other or it is lost on the next round trip. Two things stay outside that
 * mirror: the id, which arrives beside the data, and "createdAt", which is written but not read
 * back.
 */
#include "core/donations/donation_record.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_fields.h"
#include "core/l10n/app_locale.h"

QString DonationRecord::displayName() const {
  return showPublicly ? donorName : ::tr("Anonymous Donor", "गुमनाम दाता");
}

DonationRecord DonationRecord::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  DonationRecord d;
  d.id = id;
  d.ngoId = read.text(QStringLiteral("ngoId"), QStringLiteral("ngo_001"));
  // The optional fields are read without a default, so an absent key leaves them unset instead of
  // turning into an empty text.
  d.schoolId = read.text(QStringLiteral("schoolId"));
  d.campaignId = read.text(QStringLiteral("campaignId"));
  d.donorName = read.text(QStringLiteral("donorName"), {});
  d.donorEmail = read.text(QStringLiteral("donorEmail"), {});
  d.donorMobile = read.text(QStringLiteral("donorMobile"), {});
  d.city = read.text(QStringLiteral("city"), {});
  d.state = read.text(QStringLiteral("state"), {});
  d.amount = read.number(QStringLiteral("amount")).value_or(0);
  // An absent category reaches fromName as an empty text and takes the same fallback as an unknown
  // name; the payment method and the status below work alike.
  d.category = DonationCategoryX::fromName(read.text(QStringLiteral("category"), {}));
  d.purpose = read.text(QStringLiteral("purpose"), {});
  d.paymentMethod = PaymentMethodX::fromName(read.text(QStringLiteral("paymentMethod"), {}));
  d.status = DonationStatusX::fromName(read.text(QStringLiteral("status"), {}));
  d.showPublicly = read.boolean(QStringLiteral("showPublicly")).value_or(true);
  d.receiptNumber = read.text(QStringLiteral("receiptNumber"), {});
  d.qrVerificationCode = read.text(QStringLiteral("qrVerificationCode"));
  d.razorpayPaymentId = read.text(QStringLiteral("razorpayPaymentId"));
  d.razorpayOrderId = read.text(QStringLiteral("razorpayOrderId"));
  d.isCsr = read.boolean(QStringLiteral("isCsr")).value_or(false);
  d.companyName = read.text(QStringLiteral("companyName"));
  d.impactMessage = read.text(QStringLiteral("impactMessage"));
  d.donatedAt = donation_fields::timeOrNow(read, QStringLiteral("donatedAt"));
  return d;
}

// A round trip can change the record: an empty purpose is stored as the category's label and reads
// back as that label, so the two records no longer compare equal.
cloud::Map DonationRecord::toFirestore() const {
  return cloud::Map{
      {"ngoId", ngoId},
      {"schoolId", nullableText(schoolId)},
      {"campaignId", nullableText(campaignId)},
      {"donorName", donorName},
      {"donorEmail", donorEmail},
      {"donorMobile", donorMobile},
      {"city", city},
      {"state", state},
      {"amount", cloud::Value(double(amount))},
      {"category", DonationCategoryX::name(category)},
      {"purpose", purpose.isEmpty() ? DonationCategoryX::label(category) : purpose},
      {"paymentMethod", PaymentMethodX::name(paymentMethod)},
      {"status", DonationStatusX::name(status)},
      {"showPublicly", showPublicly},
      {"receiptNumber", receiptNumber},
      {"qrVerificationCode", nullableText(qrVerificationCode)},
      {"razorpayPaymentId", nullableText(razorpayPaymentId)},
      {"razorpayOrderId", nullableText(razorpayOrderId)},
      {"isCsr", isCsr},
      {"companyName", nullableText(companyName)},
      {"impactMessage", nullableText(impactMessage)},
      {"donatedAt", donation_fields::timestampOf(donatedAt)},
      {"createdAt", cloud::FieldValue::serverTimestamp()},
  };
}
