#pragma once

#include "features/parent/data/parent_dashboard_data.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}

// The fees of one child, read from the school's fee structures and payments as its parent may read
// them: the payments naming the child, the structures naming the child and those of its class.
class ParentFeesService {
 public:
  explicit ParentFeesService(cloud::Firestore& db) : m_db(db) {}
  virtual ~ParentFeesService() = default;

  // Paid is every payment of the child (late fees in, discounts off); pending what its structures
  // charge beyond that, never below 0; the next due date the earliest of its structures not yet past
  // (none without one); a receipt per payment, newest first. None when a read fails.
  virtual QCoro::Task<std::optional<ParentFeeStatus>> load(QString schoolId, QString childId,
                                                           QString className);

 private:
  cloud::Firestore& m_db;
};

extern const kit::Provider<ParentFeesService> parentFeesServiceProvider;
