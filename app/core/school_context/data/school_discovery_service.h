#pragma once

#include "core/school_context/domain/school.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace cloud {
class Firestore;
}

// Finds active schools for the pages on which a school is chosen, in their public projection (which
// anyone may read: no principal's contact). Reads only; a failed read fails the returned task and the
// calling page decides what to show.
class SchoolDiscoveryService {
 public:
  static constexpr int kSearchReadLimit = 200;
  static constexpr int kSearchResultLimit = 50;

  explicit SchoolDiscoveryService(cloud::Firestore& firestore) : m_firestore(firestore) {}

  // At most 50 active schools whose name, village, UDISE code, school code or id contains the text.
  // The text is matched on the device against the first 200 active documents only; a blank text reads
  // nothing.
  QCoro::Task<QList<School>> search(QString text) const;
  // The active schools of exactly that place (case-sensitive; an empty text matches an empty field),
  // sorted by name.
  QCoro::Task<QList<School>> byLocation(QString state, QString district, QString tehsil, QString block) const;
  // The active schools of a district (exact names), sorted by name: for pickers without a tehsil step.
  QCoro::Task<QList<School>> byDistrict(QString state, QString district) const;

  // Whether a school is one the pages may offer: status active and the active flag set.
  static bool isListed(const School& school);
  // Whether the lower-case term (already trimmed) is found in one of the searched fields.
  static bool matches(const School& school, const QString& term);

 private:
  cloud::Firestore& m_firestore;
};

// One service on the default cloud app's document database, for the life of the application.
extern const kit::Provider<SchoolDiscoveryService> schoolDiscoveryServiceProvider;
