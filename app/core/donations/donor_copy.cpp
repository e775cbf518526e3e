/*
 * Carries a donor's donations across a JSON answer and masks contacts for display. The server side
 * turns each record into a plain map with of, and the receiving side rebuilds the records with
 * donationsOf, which undoes the two changes made for the wire: the id inside the map and the time
 * as a number.
 */
#include "core/donations/donor_copy.h"

#include <stdexcept>

namespace donor_copy {

namespace {
const QString kDonatedAt = QStringLiteral("donatedAt");
const QString kId = QStringLiteral("id");
}  // namespace

cloud::Map of(const DonationRecord& donation) {
  cloud::Map copy = donation.toFirestore();
  // The creation time is still a request for server time here, not a value that JSON could carry.
  copy.remove(QStringLiteral("createdAt"));
  copy.insert(kDonatedAt, donation.donatedAt.toUtcMicros());
  copy.insert(kId, donation.id);
  return copy;
}

QList<DonationRecord> donationsOf(const QVariantMap& answer) {
  QList<DonationRecord> out;
  const QVariant listed = answer.value(QStringLiteral("donations"));
  if (!listed.isValid() || listed.isNull()) return out;
  if (listed.typeId() != QMetaType::QVariantList) throw std::invalid_argument("donations must be a list");
  for (const QVariant& item : listed.toList()) {
    if (item.typeId() != QMetaType::QVariantMap) throw std::invalid_argument("a donation must be a record");
    cloud::Map data = cloud::Map::fromVariantMap(item.toMap());
    const cloud::Value id = data.value(kId);
    const cloud::Value at = data.value(kDonatedAt);
    if (!id.isString()) throw std::invalid_argument("a donation's id must be a text");
    if (!at.isNumber()) throw std::invalid_argument("a donation's time must be a number");
    // fromFirestore expects the stored form, so the number becomes a timestamp again first. One
    // bad item throws and the whole list is lost with it.
    data.insert(kDonatedAt, cloud::Timestamp::fromMicros(at.toInt()));
    data.remove(kId);
    out << DonationRecord::fromFirestore(id.toString(), data);
  }
  return out;
}

QString masked(const QString& contact) {
  const QString c = contact.trimmed();
  const qsizetype at = c.indexOf(QLatin1Char('@'));
  if (at >= 0) return c.left(1) + QStringLiteral("•••@") + c.mid(at + 1);
  return QStringLiteral("••••••") + c.right(4);
}

}  // namespace donor_copy
