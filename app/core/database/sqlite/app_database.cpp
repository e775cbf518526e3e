#include "core/database/sqlite/app_database.h"

#include "core/database/sqlite/table_schemas.h"
#include "kit/async.h"
#include "kit/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent>

#include <QCoroFuture>

#include <sqlite3.h>

#include <exception>
#include <optional>

const kit::Provider<AppDatabase> appDatabaseProvider{
    "appDatabaseProvider",
    [](kit::Ref&) { return std::shared_ptr<AppDatabase>(&AppDatabase::instance(), [](AppDatabase*) {}); }};

namespace {

using kit::sql::Database;

// Creation of a new file: every table, in order.
void createTables(Database& db) {
  for (const QString& statement : TableSchemas::all()) db.execScript(statement);
}

void upgradeTables(Database& db, int oldVersion) {
  if (oldVersion <= 1) {
    for (const QString& statement : TableSchemas::v2Only()) db.execScript(statement);
  }
  if (oldVersion < 3) {
    // Version 2 files may already have these columns (and a file just given its version-2 tables has
    // them all): a column that exists fails harmlessly. Each runs in a savepoint of its own, so a
    // failure of one can leave nothing half done behind it.
    for (const char* addition : {"ALTER TABLE sync_queue ADD COLUMN next_retry_at TEXT",
                                 "ALTER TABLE sync_queue ADD COLUMN priority INTEGER NOT NULL DEFAULT 3",
                                 "ALTER TABLE sync_queue ADD COLUMN checksum TEXT",
                                 "ALTER TABLE sync_queue ADD COLUMN archived_at TEXT"}) {
      try {
        db.transaction([&] { db.execScript(QString::fromLatin1(addition)); });
      } catch (const kit::sql::SqlError&) {
      }
    }
    db.execScript(TableSchemas::syncEventLog());
    db.execScript(TableSchemas::lessonPackageQueue());
  }
}

// The queue's two hot reads, answered by indexes instead of a pass over every row (payloads
// included) each time: the duplicate check of every enqueue, and the due list of every sync run,
// whose index holds every column the list reads besides the payload, in the list's order. An index
// adds no column and changes no row, so the file stays at version 3 for every reader; files made
// before them gain them at their next open. Each is created only when missing: a file that has
// them is opened without a schema statement.
struct QueueIndex {
  const char* name;
  const char* columns;
};
constexpr QueueIndex kQueueIndexes[] = {
    {"sync_queue_pending_duplicate", "entity_type, entity_id, checksum, status"},
    {"sync_queue_due",
     "school_id, status, priority, created_at, next_retry_at, id, entity_type, entity_id, operation, retry_count, "
     "last_error, synced_at, checksum, archived_at"},
};

void ensureQueueIndexes(Database& db) {
  QStringList missing;
  for (const QueueIndex& index : kQueueIndexes) {
    const QString name = QString::fromLatin1(index.name);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})) {
      missing << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON sync_queue (%2)")
                     .arg(name, QString::fromLatin1(index.columns));
    }
  }
  if (missing.isEmpty()) return;
  db.transaction([&] {
    for (const QString& statement : missing) db.execScript(statement);
  });
}

// Reads the version without writing: the normal open switches the file to WAL first, which
// rewrites the header of a file that is not in WAL mode, and a refused file must stay as it was.
void refuseNewerSchema(const QString& path) {
  if (!QFileInfo::exists(path)) return;
  int version = 0;
  {
    Database probe(path, {.wal = false, .foreignKeys = false, .readOnly = true});
    version = probe.userVersion();
  }
  if (version > AppDatabase::kSchemaVersion) {
    throw kit::sql::SqlError(SQLITE_MISMATCH,
                             QStringLiteral("%1 has schema version %2; this program knows version %3")
                                 .arg(QFileInfo(path).fileName())
                                 .arg(version)
                                 .arg(AppDatabase::kSchemaVersion));
  }
}

struct DatabaseOpenOutcome {
  Database* db = nullptr;
  std::exception_ptr error;
};

}  // namespace

struct AppDatabase::State {
  kit::sql::SharedDatabase shared;
  Database* ready = nullptr;                      // set on the UI thread once open
  bool closed = false;                            // the holder is gone: its handle goes with the last caller
  std::optional<kit::Future<Database*>> opening;  // the open in flight, shared by every caller

  explicit State(Opener opener) : shared(std::move(opener)) {}
};

QCoro::Task<Database*> AppDatabase::_openOnWorker(std::shared_ptr<State> state) {
  QFuture<DatabaseOpenOutcome> work = QtConcurrent::run([state] {
    DatabaseOpenOutcome outcome;
    try {
      outcome.db = &state->shared.get();
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  });
  const DatabaseOpenOutcome outcome = co_await work;
  state->opening.reset();
  if (outcome.error) std::rethrow_exception(outcome.error);
  state->ready = outcome.db;
  co_return outcome.db;
}

std::unique_ptr<Database> AppDatabase::openFile(const QString& path) {
  refuseNewerSchema(path);
  std::vector<kit::sql::Migration> steps;
  steps.push_back({kSchemaVersion, [](Database& db) {
                     // Runs inside the open's transaction, before the new version is written.
                     const int oldVersion = db.userVersion();
                     if (oldVersion == 0) {
                       createTables(db);
                     } else {
                       upgradeTables(db, oldVersion);
                     }
                   }});
  std::unique_ptr<Database> db = kit::sql::openVersioned(path, steps);
  ensureQueueIndexes(*db);
  // Some of the queue's queries still pass over the table (the counts, the clean-up); SQLite's default
  // cache of 2 MiB holds only a few thousand queue rows, and every pass beyond it reads the file again.
  db->execScript(QStringLiteral("PRAGMA cache_size = -16384"));
  // No sync run can be in flight before the first open of a run: "running" is what a stopped
  // program left behind, and nothing would ever select those entries again.
  db->exec(QStringLiteral("UPDATE sync_queue SET status = 'pending' WHERE status = 'running'"));
  return db;
}

AppDatabase& AppDatabase::instance() {
  static AppDatabase holder(defaultPath());
  return holder;
}

QString AppDatabase::defaultPath() {
  return QDir(kit::dataPath(QStringLiteral("databases"))).filePath(QStringLiteral("tessaro.db"));
}

AppDatabase::AppDatabase(QString path) : AppDatabase(Opener([path] { return openFile(path); }), path) {}

AppDatabase::AppDatabase(Opener opener, QString path)
    : m_state(std::make_shared<State>(std::move(opener))), m_path(std::move(path)) {}

AppDatabase::~AppDatabase() {
  m_state->closed = true;
}

bool AppDatabase::isOpen() const {
  return m_state->ready != nullptr;
}

QCoro::Task<Database*> AppDatabase::database() {
  std::shared_ptr<State> state = m_state;
  if (state->ready) co_return state->ready;
  kit::Future<Database*> opening;
  if (state->opening) {
    opening = *state->opening;
  } else {
    opening = kit::Future<Database*>::fromTask(_openOnWorker(state));
    // An open that ended at once (it failed, or the worker was quick) is not kept for later
    // callers: they must try again, or find the handle ready.
    if (!opening.isDone()) state->opening = opening;
  }
  Database* db = co_await opening;
  // The holder may have gone while the open ran (a screen closed, a test ended): the handle is then
  // closed as soon as this frame lets go of the state, and a caller must not be given it.
  if (state->closed) {
    throw kit::sql::SqlError(SQLITE_MISUSE, QStringLiteral("the local database was closed while it opened"));
  }
  co_return db;
}
