#pragma once

#include "core/offline/dao/sync_queue_dao.h"
#include "core/offline/models/sync_event_log_entry.h"
#include "kit/notifier.h"
#include "kit/provider.h"

#include <map>

// The sync queue of the effective school counted by status (every school's without one): counted on
// first use and kept until invalidated or the effective school changes.
extern const kit::Provider<kit::AsyncNotifier<SyncCounts>> syncCountsProvider;

// The sync events of the last 24 hours of the effective school (every school's without one) by type.
extern const kit::Provider<kit::AsyncNotifier<std::map<SyncEventType, int>>> syncEventSummaryProvider;
