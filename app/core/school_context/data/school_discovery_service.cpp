/*
 * Looks up schools in the public projection by free text or by place. Queries narrow the documents
 * on the server by the active flag and, for places, by state and district; schoolsOf then converts
 * them, and the remaining conditions are checked on the device. Read errors are not caught here
 * and reach whoever awaits the task.
 */
#include "core/school_context/data/school_discovery_service.h"

#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/logging/app_logger.h"
#include "core/school_context/server/public_school_projection.h"

#include <algorithm>
#include <exception>

namespace {

const QString kSchoolDiscoveryTag = QStringLiteral("SchoolDiscoveryService");

// The schools of a query result. A document whose fields hold values of the wrong kind is left out with
// a warning: one damaged record must not make every search fail.
QList<School> schoolsOf(const cloud::QuerySnapshot& snapshot) {
  QList<School> schools;
  schools.reserve(snapshot.size());
  for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
    try {
      schools.append(School::fromFirestore(doc.id(), doc.data()));
    } catch (const std::exception& e) {
      AppLogger::warning(QStringLiteral("Skipped school %1: %2").arg(doc.id(), QString::fromUtf8(e.what())),
                         kSchoolDiscoveryTag);
    }
  }
  return schools;
}

}  // namespace

// The queries filter on the flag alone, so a record whose flag is still true but whose status is
// not active is dropped here.
bool SchoolDiscoveryService::isListed(const School& school) {
  return school.status == SchoolStatus::active && school.active;
}

// The fields are lowered but the term is not, so a term with capitals would miss the lowered
// fields. An empty term would match every school, which is why search returns before calling this.
bool SchoolDiscoveryService::matches(const School& school, const QString& term) {
  // UDISE codes are digits; they are compared as typed.
  return school.name.toLower().contains(term) || school.village.toLower().contains(term) ||
         school.udiseCode.contains(term) || school.schoolCode.toLower().contains(term) ||
         school.id.toLower().contains(term);
}

QCoro::Task<QList<School>> SchoolDiscoveryService::search(QString text) const {
  const QString term = text.trimmed().toLower();
  if (term.isEmpty()) co_return QList<School>{};

  const cloud::Query query = m_firestore.collection(QLatin1String(PublicSchoolProjection::kCollection))
                                 .whereEqualTo(QStringLiteral("active"), true)
                                 .limit(kSearchReadLimit);
  const cloud::QuerySnapshot snapshot = co_await query.get();

  QList<School> found;
  for (const School& school : schoolsOf(snapshot)) {
    // Checked before each append, so the list stops at exactly 50. Matches keep the order of the
    // query result and are not sorted.
    if (found.size() >= kSearchResultLimit) break;
    if (isListed(school) && matches(school, term)) found.append(school);
  }
  co_return found;
}

QCoro::Task<QList<School>> SchoolDiscoveryService::byDistrict(QString state, QString district) const {
  const cloud::Query query = m_firestore.collection(QLatin1String(PublicSchoolProjection::kCollection))
                                 .whereEqualTo(QStringLiteral("state"), state)
                                 .whereEqualTo(QStringLiteral("district"), district)
                                 .whereEqualTo(QStringLiteral("active"), true);
  const cloud::QuerySnapshot snapshot = co_await query.get();

  // Conversion comes first because isListed needs the parsed status; damaged documents are already
  // gone by then.
  QList<School> found = schoolsOf(snapshot);
  found.removeIf([](const School& school) { return !isListed(school); });
  // Code unit order, as stored: capitals before lower-case letters.
  std::stable_sort(found.begin(), found.end(),
                   [](const School& a, const School& b) { return a.name < b.name; });
  co_return found;
}

QCoro::Task<QList<School>> SchoolDiscoveryService::byLocation(QString state, QString district, QString tehsil,
                                                              QString block) const {
  // Reuses the district query and narrows it on the device, so the cost is that of reading the
  // whole district. Removing entries keeps the name order that byDistrict established.
  QList<School> found = co_await byDistrict(std::move(state), std::move(district));
  // Both parts must be equal: a school with the right tehsil but an empty block is removed when a
  // block is given.
  found.removeIf(
      [&tehsil, &block](const School& school) { return school.tehsil != tehsil || school.block != block; });
  co_return found;
}

const kit::Provider<SchoolDiscoveryService> schoolDiscoveryServiceProvider{
    "schoolDiscoveryServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SchoolDiscoveryService>(ref.read(cloudAppProvider).firestore());
    }};
