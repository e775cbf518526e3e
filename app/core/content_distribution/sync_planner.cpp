/*
 * Turns the verifications of one drive into install plans. Each good package is looked up by its
 * content key in the index, and VersionManager chooses the action from the pair.
 */
#include "core/content_distribution/sync_planner.h"

#include "core/content_distribution/content_index_service.h"
#include "core/content_distribution/version_manager.h"

const kit::Provider<SyncPlanner> syncPlannerProvider{QStringLiteral("syncPlannerProvider"), [](kit::Ref& ref) {
                                                       return std::make_shared<SyncPlanner>(
                                                           ref.read(versionManagerProvider),
                                                           ref.read(contentIndexServiceProvider));
                                                     }};

QList<PlannedInstall> SyncPlanner::plan(const QList<PackageVerification>& verifications) const {
  // Read once, before the loop, so no plan depends on an earlier one.
  const QMap<QString, IndexedPackage> index = m_index.loadAll();
  QList<PlannedInstall> plans;
  plans.reserve(verifications.size());
  for (const PackageVerification& v : verifications) {
    std::optional<IndexedPackage> installed;
    // A failed package is not looked up: decideAction rejects it whatever is installed, and its
    // plan carries no installed version.
    if (v.ok) {
      const auto found = index.constFind(v.contentKey());
      if (found != index.cend()) installed = *found;
    }
    plans << PlannedInstall{v, m_versions.decideAction(installed, v),
                            installed ? std::optional<QString>(installed->version) : std::nullopt};
  }
  return plans;
}
