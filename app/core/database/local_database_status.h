#pragma once

#include "kit/notifier.h"
#include "kit/provider.h"
#include "kit/task_scope.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class AppDatabase;

// Whether the local database file could be opened at start. An unreadable file (not a database, a
// newer schema, a failed upgrade) is kept exactly as it is: only the user's choice moves it aside.
struct LocalDatabaseStatus {
  enum class Health { unknown, readable, unreadable };
  Health health = Health::unknown;
  // The file, as the holder opens it.
  QString path;
  // Why the open failed, for the log and the offline page; empty unless unreadable.
  QString reason;
  // The name the damaged file was given when it was moved aside in this run.
  std::optional<QString> movedTo;

  bool isUnreadable() const { return health == Health::unreadable; }
  // The folder that holds the file, in the platform's notation.
  QString folder() const;
  bool operator==(const LocalDatabaseStatus&) const = default;
};

// The answer of a move aside: the damaged file's new name, or why it was not moved.
struct MoveAsideResult {
  std::optional<QString> movedTo;
  std::optional<QString> failure;
};

// Checks the local database once at start and offers the one repair that loses nothing: renaming the
// damaged file (and the journal files beside it) with the time, then starting with an empty database.
class LocalDatabaseStatusNotifier : public kit::Notifier<LocalDatabaseStatus> {
 public:
  explicit LocalDatabaseStatusNotifier(AppDatabase& database);

  // Opens the database (sharing an open in flight) and records whether its file could be read.
  QCoro::Task<> check();
  // The same check, started at start-up on the notifier's own task scope.
  void startCheck();
  // Only for an unreadable file: renames it to "<name>.damaged-<yyyyMMdd-HHmmss>.db" beside itself
  // (journal files follow with their suffixes), then opens a new, empty database at the old path.
  QCoro::Task<MoveAsideResult> moveDamagedFileAside();

  // "tessaro.db" moved at `stamp` ("20250301-101500"): "tessaro.db.damaged-20250301-101500.db".
  static QString asideName(const QString& fileName, const QString& stamp);

 private:
  AppDatabase& m_database;
  kit::TaskScope m_tasks;
};

extern const kit::Provider<LocalDatabaseStatusNotifier> localDatabaseStatusProvider;
