/*
 * Derives the public view of a donation from the full record and maps it to and from its own
 * document. PublicDonation::of drops the contact and payment fields, replaces a hidden name and
 * adds a key from donorKeyOf, which hashes the NGO id with the text built by leaderboardKeyOf.
 * Totals can then count distinct donors from public records without holding a contact.
 */
#include "core/donations/public_donation.h"

#include "core/cloud/document_reader.h"
#include "core/donations/donation_fields.h"
#include "core/donations/donation_record.h"
#include "core/l10n/app_locale.h"
#include "kit/digest.h"

namespace {

// The stored name of a donor who asked not to be shown; pages show it in their own language.
const QString kAnonymousName = QStringLiteral("Anonymous Donor");

// Lets differently typed forms of one number meet: "98765-43210" and "98765 43210" both become
// "9876543210".
QString withoutSpacesOrDashes(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (!c.isSpace() && c != u'-') out += c;
  return out;
}

}  // namespace

QString PublicDonation::displayName() const {
  return showPublicly ? donorName : ::tr("Anonymous Donor", "गुमनाम दाता");
}

PublicDonation PublicDonation::of(const DonationRecord& donation) {
  PublicDonation p;
  p.id = donation.id;
  p.donorName = donation.showPublicly ? donation.donorName : kAnonymousName;
  p.showPublicly = donation.showPublicly;
  p.city = donation.city;
  p.state = donation.state;
  // The same fallback as in DonationRecord::toFirestore, so a donation and its public record carry
  // the same purpose.
  p.purpose = donation.purpose.isEmpty() ? DonationCategoryX::label(donation.category) : donation.purpose;
  p.category = donation.category;
  p.amount = donation.amount;
  p.status = donation.status;
  p.donatedAt = donation.donatedAt;
  p.campaignId = donation.campaignId;
  // Made from the full record, not from the replaced name above, so donors who hide their names
  // still have separate keys.
  p.donorKey = donorKeyOf(donation);
  return p;
}

PublicDonation PublicDonation::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  PublicDonation p;
  p.id = id;
  p.donorName = read.text(QStringLiteral("donorName"), {});
  p.showPublicly = read.boolean(QStringLiteral("showPublicly")).value_or(true);
  p.city = read.text(QStringLiteral("city"), {});
  p.state = read.text(QStringLiteral("state"), {});
  p.purpose = read.text(QStringLiteral("purpose"), {});
  p.category = DonationCategoryX::fromName(read.text(QStringLiteral("category"), {}));
  p.amount = read.number(QStringLiteral("amount")).value_or(0);
  p.status = DonationStatusX::fromName(read.text(QStringLiteral("status"), {}));
  p.donatedAt = donation_fields::timeOrNow(read, QStringLiteral("donatedAt"));
  p.campaignId = read.text(QStringLiteral("campaignId"));
  p.donorKey = read.text(QStringLiteral("donorKey"), {});
  return p;
}

cloud::Map PublicDonation::toFirestore() const {
  return cloud::Map{
      {"donorName", donorName},
      {"showPublicly", showPublicly},
      {"city", city},
      {"state", state},
      {"purpose", purpose},
      {"category", DonationCategoryX::name(category)},
      {"amount", cloud::Value(double(amount))},
      {"status", DonationStatusX::name(status)},
      {"donatedAt", donation_fields::timestampOf(donatedAt)},
      {"campaignId", nullableText(campaignId)},
      {"donorKey", donorKey},
  };
}

// The first kind of contact that is not empty decides the key alone. A donor who gives a mobile
// once and just an e-mail the next time therefore has two keys, and donations with no mobile,
// e-mail or name share the bare "name:".
QString leaderboardKeyOf(const DonationRecord& donation) {
  const QString mobile = withoutSpacesOrDashes(donation.donorMobile);
  if (!mobile.isEmpty()) return QStringLiteral("mobile:") + mobile;
  const QString email = donation.donorEmail.trimmed().toLower();
  if (!email.isEmpty()) return QStringLiteral("email:") + email;
  return QStringLiteral("name:") + donation.donorName.trimmed();
}

// The result is stored in each public record, so a change to the hashed text, even to the line
// break or a prefix, would part a donor's new donations from the earlier ones.
QString donorKeyOf(const DonationRecord& donation) {
  // The NGO id keeps one donor's key of one NGO from matching the same donor's at another.
  return kit::sha256Hex((donation.ngoId + u'\n' + leaderboardKeyOf(donation)).toUtf8());
}
