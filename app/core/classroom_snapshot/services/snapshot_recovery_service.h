#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "kit/provider.h"

#include <QCoroTask>

#include <optional>

// Finds the newest snapshot that still verifies: the current slot, the previous one, then the records
// of the history's sessions from the newest on. Never throws.
class SnapshotRecoveryService {
 public:
  SnapshotRecoveryService(SnapshotStorageService& storage, SnapshotHistoryService& history)
      : m_storage(storage), m_history(history) {}

  QCoro::Task<std::optional<ClassroomSnapshot>> recoverLatest();

 private:
  SnapshotStorageService& m_storage;
  SnapshotHistoryService& m_history;
};

inline const kit::Provider<SnapshotRecoveryService> snapshotRecoveryServiceProvider{
    QStringLiteral("snapshotRecoveryServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<SnapshotRecoveryService>(ref.read(snapshotStorageServiceProvider),
                                                       ref.read(snapshotHistoryServiceProvider));
    }};
