#pragma once

#include "core/donations/donation_record.h"

#include "cloud/value.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// A donor's own donations as the server hands them back: the stored keys with the document id, and the
// time as whole microseconds since the epoch, since an answer crosses the wire as JSON.
namespace donor_copy {

cloud::Map of(const DonationRecord& donation);
// The answer's "donations"; none when it has no such key. A list or record of the wrong shape throws
// std::invalid_argument.
QList<DonationRecord> donationsOf(const QVariantMap& answer);

// A contact as a public page may show it: "••••••" and a mobile's last four digits, or an e-mail's
// first letter, "•••" and "@" with its domain. A contact already masked stays as it is.
QString masked(const QString& contact);

}  // namespace donor_copy
