#pragma once

#include "core/people/staff_leave.h"
#include "core/people/staff_profile.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// One delivery of the school's leave requests: the whole list, or the listener's error.
struct StaffLeavesFeed {
  QList<StaffLeave> leaves;
  std::optional<QString> error;
};

// The school's staff records in the cloud, with the last list read kept in the "settings" box under
// "staff_cache_" + school id for when the cloud cannot be read.
class StaffFirestoreService {
 public:
  explicit StaffFirestoreService(cloud::Firestore& db) : m_db(db) {}

  // The school's teachers, ordered by lower-cased name: one read of its "staff" collection (kept as the
  // cache), or the cached list when the read fails. A document that does not read is left out. A school
  // id that is not one path segment fails the task.
  QCoro::Task<QList<StaffProfile>> fetchTeachers(QString schoolId);

  // The school's leave requests, newest start first, delivered whole at every change while someone
  // listens. A school id that is not one path segment delivers an error.
  kit::BroadcastStream<StaffLeavesFeed> watchLeaves(const QString& schoolId) const;

  static QString cacheKey(const QString& schoolId);

 private:
  QCoro::Task<QList<StaffProfile>> _fetchStaff(QString schoolId);

  cloud::Firestore& m_db;
};

extern const kit::Provider<StaffFirestoreService> staffFirestoreServiceProvider;
