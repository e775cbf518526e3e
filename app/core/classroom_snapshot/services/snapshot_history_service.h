#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "core/classroom_snapshot/models/session_record.h"
#include "core/classroom_snapshot/services/snapshot_storage_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The list of the last resumed sessions, newest first, under "classroom_snapshot_history"; the school
// backup copies it. Nothing here throws: failures are logged.
class SnapshotHistoryService {
 public:
  static constexpr const char* kHistoryKey = "classroom_snapshot_history";
  static constexpr int kMaxEntries = 100;

  explicit SnapshotHistoryService(SnapshotStorageService& storage) : m_storage(storage) {}

  // Empty when the key is missing, empty, or not a JSON array of readable entries.
  QList<SessionRecord> list() const;
  // Puts the record at the head (dropping an older entry of its session), keeps the newest 100 and
  // deletes the keys of the sessions cut off, then of every session nothing can read back any more.
  void recordSave(const SessionRecord& record);
  QCoro::Task<std::optional<ClassroomSnapshot>> openSession(QString sessionId);

  // Deletes the key of every session held by neither slot nor the history: only those can be read back,
  // and each class never resumed would otherwise keep its record (up to 500 strokes) for good.
  void pruneUnreachableSessions();

 private:
  SnapshotStorageService& m_storage;
};

inline const kit::Provider<SnapshotHistoryService> snapshotHistoryServiceProvider{
    QStringLiteral("snapshotHistoryServiceProvider"), [](kit::Ref& ref) {
      return std::make_shared<SnapshotHistoryService>(ref.read(snapshotStorageServiceProvider));
    }};
