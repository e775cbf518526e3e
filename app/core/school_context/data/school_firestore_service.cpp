#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_app.h"
#include "cloud/firestore.h"
#include "core/cloud/cloud_app_provider.h"

QCoro::Task<std::optional<School>> SchoolFirestoreService::getSchool(QString schoolId) const {
  // An id is one path segment: anything else would address another document, not a school.
  if (schoolId.isEmpty() || schoolId.contains(QLatin1Char('/'))) co_return std::nullopt;
  const cloud::DocumentSnapshot snap =
      co_await m_db.collection(QLatin1String(kCollection)).doc(schoolId).get();
  if (!snap.exists() || snap.data().isEmpty()) co_return std::nullopt;
  co_return School::fromFirestore(snap.id(), snap.data());
}

const kit::Provider<SchoolFirestoreService> schoolFirestoreServiceProvider{
    "schoolFirestoreServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SchoolFirestoreService>(ref.read(cloudAppProvider).firestore());
    }};
