#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/services/snapshot_recovery_service.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

// Finds the snapshot to offer for resumption and, once a resumed chapter has been reopened, gives the
// runtime back its voice speed and playing state.
class AutoRestoreService {
 public:
  // How long re-applying waits for a package load still under way.
  static constexpr std::chrono::seconds kLoadWait{30};

  explicit AutoRestoreService(SnapshotRecoveryService& recovery) : m_recovery(recovery) {}

  // The newest snapshot that verifies (see SnapshotRecoveryService::recoverLatest), timed and logged.
  QCoro::Task<std::optional<ClassroomSnapshot>> detectResumable();
  // Sets the saved speed unless it is 1.0, then plays when the voice was playing. A load still under way
  // is waited for first, since it starts the chapter at normal speed and stopped. Never throws: a failure
  // is logged and the chapter stays open and still.
  QCoro::Task<> applyPlaybackSettings(kit::ProviderContainer& container, ClassroomSnapshot snapshot);
  // The same, not awaited: the service owns the run, which touches nothing once the service has ended.
  void startApplyingPlaybackSettings(kit::ProviderContainer& container, ClassroomSnapshot snapshot);

 private:
  SnapshotRecoveryService& m_recovery;
  kit::TaskScope m_tasks;
};

inline const kit::Provider<AutoRestoreService> autoRestoreServiceProvider{
    QStringLiteral("autoRestoreServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<AutoRestoreService>(ref.read(snapshotRecoveryServiceProvider));
    }};
