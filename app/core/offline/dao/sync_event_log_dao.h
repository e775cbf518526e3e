#pragma once

#include "core/offline/models/sync_event_log_entry.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>

class AppDatabase;

// The writer and reader of sync_event_log. Each call awaits the database first; database errors
// reach the caller.
class SyncEventLogDao {
 public:
  explicit SyncEventLogDao(AppDatabase& database) : m_database(database) {}

  struct Details {
    std::optional<QString> entityId;
    std::optional<qint64> durationMs;
    std::optional<QString> message;
  };
  // Adds an event with a fresh id at the current local time.
  QCoro::Task<> log(QString entityType, SyncEventType eventType, QString schoolId, Details details = {});
  // The events of the last 86,400 seconds by type (every school's when none is given). Stored codes
  // that decode to the same member do not add up: the group read last decides.
  QCoro::Task<std::map<SyncEventType, int>> summary(std::optional<QString> schoolId = std::nullopt);

 private:
  AppDatabase& m_database;
};

extern const kit::Provider<SyncEventLogDao> syncEventLogDaoProvider;
