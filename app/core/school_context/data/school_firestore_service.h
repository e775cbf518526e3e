#pragma once

#include "core/school_context/domain/school.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

namespace cloud {
class Firestore;
}

// The school directory over the "schools" collection.
class SchoolFirestoreService {
 public:
  static constexpr const char* kCollection = "schools";

  explicit SchoolFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // The school of that id; none when its document is missing or empty. A failed read and a malformed
  // document both fail the task.
  QCoro::Task<std::optional<School>> getSchool(QString schoolId) const;

 private:
  cloud::Firestore& m_db;
};

extern const kit::Provider<SchoolFirestoreService> schoolFirestoreServiceProvider;
