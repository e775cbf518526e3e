#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>

#include <QCoroTask>

// The log of install outcomes, "content_dist_deployment_log" in the settings box: oldest first, the
// newest 5000 kept. Read afresh on every call; an append reads, changes and writes with no wait between.
class DeploymentLogService {
 public:
  static constexpr int kMaxEntries = 5000;

  // An unreadable log is logged and reads empty.
  QList<DeploymentLogEntry> loadAll() const;
  // A failed write is logged and swallowed.
  QCoro::Task<> append(DeploymentLogEntry entry);
};

extern const kit::Provider<DeploymentLogService> deploymentLogServiceProvider;
