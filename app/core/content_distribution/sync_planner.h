#pragma once

#include "core/content_distribution/distribution_models.h"
#include "kit/provider.h"

#include <QList>

class ContentIndexService;
class VersionManager;

// Decides for every package of a drive against the content index as it is before the drive installs:
// packages of one drive that share a chapter are all judged against the same snapshot.
class SyncPlanner {
 public:
  SyncPlanner(const VersionManager& versions, const ContentIndexService& index) : m_versions(versions), m_index(index) {}

  // One plan per verification, in the same order.
  QList<PlannedInstall> plan(const QList<PackageVerification>& verifications) const;

 private:
  const VersionManager& m_versions;
  const ContentIndexService& m_index;
};

extern const kit::Provider<SyncPlanner> syncPlannerProvider;
