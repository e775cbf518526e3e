#pragma once

#include "core/people/student_profile.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}

// The school's "students" collection in the cloud.
class StudentFirestoreService {
 public:
  explicit StudentFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // Writes schools/{schoolId}/students/{id} (the profile's id, or a new document id) in full, with a
  // fresh student ID code from the school's existing codes and "createdAt" as server time; answers the
  // document's id. Failures, and a school id or student id that is not one path segment, reach the caller.
  QCoro::Task<QString> createStudent(QString schoolCodePrefix, StudentProfile profile);

 private:
  cloud::Firestore& m_db;
};

extern const kit::Provider<StudentFirestoreService> studentFirestoreServiceProvider;
