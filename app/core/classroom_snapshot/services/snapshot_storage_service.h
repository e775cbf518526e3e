#pragma once

#include "core/classroom_snapshot/models/classroom_snapshot.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Classroom snapshots in the "settings" box: the latest record, the one saved before it, and the latest
// record of every session. Every read verifies the checksum; a value that does not verify is left as it
// is until a later save replaces it. Nothing here throws: failures are logged and become false or none.
class SnapshotStorageService {
 public:
  static constexpr const char* kCurrentKey = "classroom_snapshot_current";
  static constexpr const char* kPreviousKey = "classroom_snapshot_previous";
  static constexpr const char* kSessionKeyPrefix = "classroom_snapshot_session_";
  static QString sessionKey(const QString& sessionId);

  // Writes the record with its checksum: the current text moves to the previous slot first, then the
  // new text goes under the current slot and the session's key, in this order. False after a failure
  // (keys already written stay written).
  QCoro::Task<bool> save(ClassroomSnapshot snapshot);
  // The current record if it verifies, else the previous one if it verifies.
  QCoro::Task<std::optional<ClassroomSnapshot>> loadLatest();
  QCoro::Task<std::optional<ClassroomSnapshot>> loadSession(QString sessionId);
  void deleteSession(const QString& sessionId);
  // Whether either slot holds a non-empty text, verified or not.
  bool hasAnySnapshot() const;

  // The session ids the two slots name, also when their text does not verify (a text that is not a
  // JSON object names none).
  QStringList slotSessionIds() const;
  // The ids of every session that has a key of its own.
  QStringList storedSessionIds() const;

  // The verified record under `key`; none, silently, when the key is missing or empty.
  std::optional<ClassroomSnapshot> _readAndVerify(const QString& key) const;
};

inline const kit::Provider<SnapshotStorageService> snapshotStorageServiceProvider{
    QStringLiteral("snapshotStorageServiceProvider"),
    [](kit::Ref&) { return std::make_shared<SnapshotStorageService>(); }};
