#pragma once

#include "core/school_context/domain/school.h"
#include "core/school_context/domain/school_onboarding_result.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

class CloudFunctionsService;
class SchoolFirestoreService;
class SyncQueueService;

namespace cloud {
class Firestore;
}

// Creates a school with its principal's account in one server call; when the server cannot be reached
// the school waits in the sync queue instead, and the sync run sends it through the same call later.
class SchoolOnboardingService {
 public:
  static constexpr const char* kCounterPath = "meta/school_counter";
  static constexpr int kTempPasswordLength = 16;

  SchoolOnboardingService(SchoolFirestoreService& schools, CloudFunctionsService& functions,
                          cloud::Firestore& db, SyncQueueService& queue)
      : m_schools(schools), m_functions(functions), m_db(db), m_queue(queue) {}

  // Fails with a StateError for a caller that is not an authenticated super administrator, a UDISE code
  // a live school holds, a counter that cannot be read (but for a refusal, which gives the offline
  // code) and a server that answered with a refusal; nothing is queued then. The school's own id and
  // code are ignored. A queue that refuses the entry passes its error on.
  QCoro::Task<SchoolOnboardingResult> createSchoolWithPrincipal(QString createdByName, QString createdByUid,
                                                                School school, QString principalEmail);

  // The next code of the school counter ("SCH" and at least six digits), drawn in a transaction.
  QCoro::Task<QString> _nextSchoolCode();
  // "SCH" and the epoch milliseconds without their first five digits, moved on a millisecond while a
  // school already has it.
  QCoro::Task<QString> _offlineSchoolCode();
  // 16 characters from the cryptographic random source, at least one upper- and lower-case letter,
  // digit and symbol each.
  static QString _tempPassword();

 private:
  SchoolFirestoreService& m_schools;
  CloudFunctionsService& m_functions;
  cloud::Firestore& m_db;
  SyncQueueService& m_queue;
};

extern const kit::Provider<SchoolOnboardingService> schoolOnboardingServiceProvider;
