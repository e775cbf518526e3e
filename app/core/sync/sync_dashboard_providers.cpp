/*
 * Loads the two sync summaries for the effective school, one through the queue service and one
 * straight from the event log DAO. The school id is watched, so a change of school loads both
 * again, while the service and the DAO are only read.
 */
#include "core/sync/sync_dashboard_providers.h"

#include "core/offline/dao/sync_event_log_dao.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/sync/sync_queue_service.h"

const kit::Provider<kit::AsyncNotifier<SyncCounts>> syncCountsProvider =
    kit::futureProvider<SyncCounts>("syncCountsProvider", [](kit::Ref& ref) {
      const std::optional<QString> schoolId = ref.watch(effectiveSchoolIdProvider);
      return ref.read(syncQueueServiceProvider).counts(schoolId);
    });

const kit::Provider<kit::AsyncNotifier<std::map<SyncEventType, int>>> syncEventSummaryProvider =
    kit::futureProvider<std::map<SyncEventType, int>>("syncEventSummaryProvider", [](kit::Ref& ref) {
      const std::optional<QString> schoolId = ref.watch(effectiveSchoolIdProvider);
      return ref.read(syncEventLogDaoProvider).summary(schoolId);
    });
