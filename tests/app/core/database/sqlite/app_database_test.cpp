/*
 * Drives AppDatabase against real files: creating, upgrading, refusing and reopening them, and
 * sharing one open between callers. Most tests prepare a file through a plain connection or an
 * earlier holder, close it by leaving a scope, then await database() on a new holder and compare
 * the result with the tables and columns written out here. Closing first matters, because the
 * tests look at what an open does to a file at rest. StatementTrace records the SQL of new
 * connections through one static pointer, so one trace can live at a time.
 */
#include "core/database/sqlite/app_database.h"
#include "core/database/sqlite/table_schemas.h"
#include "kit/sqlite.h"
#include "support/test_util.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using kit::sql::Database;
using lumora::test::await;

// The file name counts too: the test of a newer file expects an error message that begins with it.
QString freshDatabasePath(const QString& name) {
  return lumora::test::freshDir(name) + "/tessaro.db";
}

// Tables in the order they were created.
QStringList tableNames(Database& db) {
  QStringList names;
  // The full-text table brings several helper tables whose names start with its own, and the
  // pattern leaves them out with it. New tables get higher rowids in sqlite_master, which gives
  // the order of creation.
  for (const QVariantList& row : db.rows(
           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'chapter_knowledge_fts%' "
           "ORDER BY rowid")) {
    names << row[0].toString();
  }
  return names;
}

// One column per entry: "name TYPE [NN] [=default] [PK]", as PRAGMA table_info reports it.
QStringList columnsOf(Database& db, const QString& table) {
  QStringList columns;
  for (const QVariantList& c :
       db.rows("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table})) {
    // For attendance.status the parts are "status", "TEXT", 1, "'present'" and 0, which give
    // "status TEXT NN ='present'".
    QString text = c[0].toString() + " " + c[1].toString();
    if (c[2].toInt()) text += " NN";
    // The default comes back as SQL text with its quotes, so an empty string default shows as =''
    // while a column with no default has null here.
    if (!c[3].isNull()) text += " =" + c[3].toString();
    // SQLite does not make a TEXT primary key NOT NULL by itself, so the id columns read "id TEXT
    // PK" without NN.
    if (c[4].toInt()) text += " PK";
    columns << text;
  }
  return columns;
}

// The order is part of the check. The first six tables are those of version 1 and the rest follow
// in the order an upgrade adds them, so a new file and an upgraded one must give the same list.
// The failed upgrade test cuts the list after six.
const QStringList kAllTables{"attendance",     "quiz_results",        "chapter_progress", "timetable",
                             "homework",       "content_index",       "students",         "marks",
                             "sync_queue",     "chapter_cache",       "fees_local",       "library_local",
                             "sync_event_log", "lesson_package_queue"};

// The schema of version 3, written out column by column.
const std::map<QString, QStringList> kExpectedColumns{
    {"attendance",
     {"id TEXT PK", "school_id TEXT NN =''", "student_id TEXT NN", "class_id TEXT NN", "date TEXT NN",
      "time TEXT NN", "status TEXT NN ='present'", "method TEXT NN ='manual'",
      "sync_status TEXT NN ='pending'", "created_at TEXT =datetime('now')"}},
    {"quiz_results",
     {"id TEXT PK", "school_id TEXT NN =''", "student_id TEXT NN", "class_id TEXT NN", "chapter_id TEXT NN",
      "subject TEXT NN", "score INTEGER NN =0", "total INTEGER NN =0", "quiz_type TEXT NN", "date TEXT NN",
      "answers_json TEXT", "sync_status TEXT NN ='pending'"}},
    {"chapter_progress",
     {"id TEXT PK", "class_id TEXT NN", "subject TEXT NN", "chapter_id TEXT NN", "is_completed INTEGER NN =0",
      "video_position INTEGER NN =0", "last_accessed TEXT", "completed_at TEXT"}},
    {"timetable",
     {"id TEXT PK", "school_id TEXT NN =''", "class_id TEXT NN", "day_of_week INTEGER NN",
      "period INTEGER NN", "subject TEXT NN", "teacher_id TEXT", "start_time TEXT NN", "end_time TEXT NN",
      "sync_status TEXT NN ='pending'"}},
    {"homework",
     {"id TEXT PK", "school_id TEXT NN =''", "class_id TEXT NN", "subject TEXT NN", "chapter_id TEXT NN",
      "description TEXT NN", "difficulty TEXT NN ='medium'", "due_date TEXT NN", "created_by TEXT NN",
      "sync_status TEXT NN ='pending'", "created_at TEXT =datetime('now')"}},
    {"content_index",
     {"id TEXT PK", "class_name TEXT NN", "subject TEXT NN", "chapter TEXT NN", "video_path TEXT",
      "pdf_path TEXT", "transcript_path TEXT", "summary_path TEXT", "questions_path TEXT",
      "is_cached INTEGER NN =0", "is_ai_processed INTEGER NN =0", "scanned_at TEXT =datetime('now')"}},
    {"students",
     {"id TEXT PK", "school_id TEXT NN", "data_json TEXT NN", "sync_status TEXT NN ='pending'",
      "updated_at TEXT NN", "deleted INTEGER NN =0"}},
    {"marks",
     {"id TEXT PK", "school_id TEXT NN", "student_id TEXT NN", "class_id TEXT NN", "subject TEXT NN",
      "exam_id TEXT", "marks REAL NN", "max_marks REAL NN", "data_json TEXT",
      "sync_status TEXT NN ='pending'", "updated_at TEXT NN"}},
    {"sync_queue",
     {"id TEXT PK", "school_id TEXT NN", "entity_type TEXT NN", "entity_id TEXT NN", "operation TEXT NN",
      "payload_json TEXT NN", "status TEXT NN ='pending'", "retry_count INTEGER NN =0", "last_error TEXT",
      "created_at TEXT NN", "synced_at TEXT", "next_retry_at TEXT", "priority INTEGER NN =3", "checksum TEXT",
      "archived_at TEXT"}},
    {"chapter_cache",
     {"id TEXT PK", "school_id TEXT NN", "class_name TEXT NN", "subject TEXT NN", "chapter TEXT NN",
      "video_path TEXT", "pdf_path TEXT", "quiz_path TEXT", "images_json TEXT", "cached_at TEXT NN",
      "size_bytes INTEGER NN =0"}},
    {"fees_local",
     {"id TEXT PK", "school_id TEXT NN", "student_id TEXT NN", "amount REAL NN", "fee_type TEXT NN",
      "receipt_no TEXT", "data_json TEXT", "sync_status TEXT NN ='pending'", "collected_at TEXT NN"}},
    {"library_local",
     {"id TEXT PK", "school_id TEXT NN", "book_id TEXT NN", "student_id TEXT NN", "action TEXT NN",
      "sync_status TEXT NN ='pending'", "recorded_at TEXT NN"}},
    {"sync_event_log",
     {"id TEXT PK", "school_id TEXT NN", "entity_type TEXT", "entity_id TEXT", "event_type TEXT NN",
      "message TEXT", "duration_ms INTEGER", "created_at TEXT NN"}},
    {"lesson_package_queue",
     {"id TEXT PK", "school_id TEXT NN", "package_id TEXT NN", "title TEXT", "url TEXT NN",
      "local_path TEXT NN", "total_bytes INTEGER NN =0", "downloaded_bytes INTEGER NN =0",
      "status TEXT NN ='pending'", "retry_count INTEGER NN =0", "last_error TEXT", "created_at TEXT NN",
      "updated_at TEXT NN", "completed_at TEXT"}},
};

// Column order is compared as well: ALTER TABLE adds columns at the end, so the four columns new
// in version 3 must come last in a new file's sync_queue too. A table missing from the file gives
// an empty column list and fails, but an extra table goes unnoticed, which is why several tests
// also compare tableNames.
void expectVersion3Schema(Database& db) {
  EXPECT_EQ(db.userVersion(), 3);
  for (const QString& table : kAllTables) {
    EXPECT_EQ(columnsOf(db, table), kExpectedColumns.at(table)) << table.toStdString();
  }
}

// The sync queue as version 2 had it, before the four columns of version 3.
const char* kVersion2SyncQueue =
    "CREATE TABLE sync_queue (id TEXT PRIMARY KEY, school_id TEXT NOT NULL, entity_type TEXT NOT NULL, "
    "entity_id TEXT NOT NULL, operation TEXT NOT NULL, payload_json TEXT NOT NULL, status TEXT NOT NULL "
    "DEFAULT "
    "'pending', retry_count INTEGER NOT NULL DEFAULT 0, last_error TEXT, created_at TEXT NOT NULL, synced_at "
    "TEXT)";

// A file as an older program left it: the tables of version 1 (and of version 2 when asked), one
// attendance row, schema `version`, not in WAL mode.
void writeOldFile(const QString& path, int version, const QString& extraSql = {}) {
  // With WAL off everything lands in the one file, so a test can compare its bytes and take a
  // "-wal" beside it as a sign that an open changed something.
  Database db(path, {.wal = false});
  // Relies on the first six statements of all() still being the version 1 tables, in unchanged
  // form.
  for (int i = 0; i < 6; ++i) db.execScript(TableSchemas::all()[i]);
  db.exec(
      "INSERT INTO attendance (id, school_id, student_id, class_id, date, time) VALUES (?, ?, ?, ?, ?, ?)",
      {"a1", "s1", "st1", "Class_8", "2025-06-01", "09:00"});
  if (version >= 2) {
    // The program's own sync_queue statement is swapped for the older text, so that the upgrade
    // really has columns to add. One statement in v2Only may name sync_queue; a second would try
    // to create the same table again.
    for (const QString& statement : TableSchemas::v2Only()) {
      db.execScript(statement.contains("sync_queue") ? QString(kVersion2SyncQueue) : statement);
    }
    db.exec(
        "INSERT INTO sync_queue (id, school_id, entity_type, entity_id, operation, payload_json, created_at) "
        "VALUES ('q1', 's1', 'student', 'st1', 'create', 'x', '2025-06-01T09:00:00.000')");
  }
  // Runs after the tables exist, since the extra SQL may build on them, as the index on attendance
  // does.
  if (!extraSql.isEmpty()) db.execScript(extraSql);
  // The number is simply stamped on. With version 4 the tables are still those of version 2, which
  // is enough for a refusal that goes by the number.
  db.setUserVersion(version);
}

// Reads the main file alone, so changes held in a "-wal" would not show; an unreadable file gives
// empty bytes.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every statement any new connection starts, while it lives (SQLite's hook for new connections).
class StatementTrace {
 public:
  // The pointer is set before the hook is registered, so the first connection to open already
  // finds its trace. The registration holds for the whole process, not for one database. SQLite
  // takes the hook as a function without arguments but calls it with three, hence the cast.
  StatementTrace() {
    s_current = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementTrace::install));
  }
  // Cancelling needs the same function pointer as registering and affects later connections alone.
  // Those already open keep their callback, and the null pointer makes it drop what they report.
  ~StatementTrace() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementTrace::install));
    s_current = nullptr;
  }
  // Hands out a copy made under the lock, because statements are reported on whichever thread runs
  // them.
  QStringList statements() {
    std::lock_guard lock(m_mutex);
    return m_statements;
  }

 private:
  // Any result other than SQLITE_OK would make the opening of the connection itself fail.
  static int install(sqlite3* db, char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementTrace::onStatement, nullptr);
    return SQLITE_OK;
  }
  // For this kind of event the last argument is the statement's text as written, so bound values
  // appear as question marks.
  static int onStatement(unsigned, void*, void*, void* sql) {
    if (StatementTrace* trace = s_current) {
      std::lock_guard lock(trace->m_mutex);
      trace->m_statements << QString::fromUtf8(static_cast<const char*>(sql));
    }
    return 0;
  }
  static inline std::atomic<StatementTrace*> s_current = nullptr;
  std::mutex m_mutex;
  QStringList m_statements;
};

TEST(AppDatabaseTest, ANewFileHasTheFourteenTablesOfVersionThree) {
  AppDatabase holder(freshDatabasePath("db-new"));
  Database* db = await(holder.database());
  EXPECT_EQ(tableNames(*db), kAllTables);
  expectVersion3Schema(*db);
  // The journal mode is asked on the holder's own connection; the old files written here start
  // without WAL.
  EXPECT_EQ(db->scalar("PRAGMA journal_mode")->toString(), "wal");
  // The defaults the columns declare are the ones rows get.
  db->exec(
      "INSERT INTO homework (id, class_id, subject, chapter_id, description, due_date, created_by) "
      "VALUES ('h1', 'c', 's', 'ch', 'd', '2025-06-02', 't')");
  const QVariantList row = db->rows("SELECT school_id, difficulty, sync_status, created_at FROM homework")[0];
  EXPECT_EQ(row[0].toString(), "");
  EXPECT_EQ(row[1].toString(), "medium");
  EXPECT_EQ(row[2].toString(), "pending");
  // SQLite's datetime('now') gives UTC with a space and whole seconds, such as 2025-06-02
  // 09:00:00, unlike the "T" and milliseconds in the queue's created_at values.
  EXPECT_TRUE(QDateTime::fromString(row[3].toString(), "yyyy-MM-dd HH:mm:ss").isValid())
      << row[3].toString().toStdString();
}

TEST(AppDatabaseTest, OlderFilesAreUpgradedWithNothingLost) {
  struct Case {
    const char* name;
    int version;
  };
  for (const Case& c : {Case{"version 1", 1}, Case{"version 2", 2}}) {
    SCOPED_TRACE(c.name);
    // Both rounds ask for the same folder name and count on freshDir to give an empty one each
    // time.
    const QString path = freshDatabasePath("db-upgrade");
    // The AI teacher's full-text table lives in the same file; no upgrade touches it.
    writeOldFile(
        path, c.version,
        "CREATE VIRTUAL TABLE chapter_knowledge_fts USING fts5(chapter_id UNINDEXED, source UNINDEXED, "
        "content, tokenize = 'unicode61'); INSERT INTO chapter_knowledge_fts VALUES ('8/sci/1', 'pdf', "
        "'प्रकाश का परावर्तन light reflection')");
    AppDatabase holder(path);
    Database* db = await(holder.database());
    EXPECT_EQ(tableNames(*db), kAllTables);
    expectVersion3Schema(*db);
    EXPECT_EQ(db->scalar("SELECT student_id FROM attendance WHERE id = 'a1'")->toString(), "st1");
    // MATCH is answered from the full-text index, so a hit shows that the index survived and not
    // just the table's name.
    EXPECT_EQ(
        db->scalar("SELECT source FROM chapter_knowledge_fts WHERE chapter_knowledge_fts MATCH 'परावर्तन'")
            ->toString(),
        "pdf");
    // A version 1 file had no sync_queue, so there is a queued row to follow only from version 2.
    // The added priority column fills the old row with its default, 3; the other three have no
    // default and stay null.
    if (c.version == 2) {
      const QVariantList q = db->rows(
          "SELECT payload_json, priority, next_retry_at, checksum, archived_at "
          "FROM sync_queue WHERE id = 'q1'")[0];
      EXPECT_EQ(q[0].toString(), "x");
      EXPECT_EQ(q[1].toInt(), 3);
      EXPECT_TRUE(q[2].isNull() && q[3].isNull() && q[4].isNull());
    }
  }
}

TEST(AppDatabaseTest, AFailedUpgradeLeavesTheFileAsItWasAndIsTriedAgain) {
  const QString path = freshDatabasePath("db-broken-upgrade");
  // An index already holds the name of a table the upgrade creates: the upgrade fails half way.
  writeOldFile(path, 1, "CREATE INDEX sync_queue ON attendance (date)");
  AppDatabase holder(path);
  EXPECT_THROW(await(holder.database()), kit::sql::SqlError);
  EXPECT_FALSE(holder.isOpen());
  {
    // A separate connection looks at the file without the holder, and the block closes it before
    // the holder tries again.
    Database db(path);
    EXPECT_EQ(db.userVersion(), 1);
    EXPECT_EQ(tableNames(db), kAllTables.mid(0, 6))
        << "students and marks, made before the failure, are gone";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM attendance")->toInt(), 1);
    // Removes the obstacle. The same holder must then succeed, so it may not remember the earlier
    // failure.
    db.execScript("DROP INDEX sync_queue");
  }
  Database* db = await(holder.database());
  expectVersion3Schema(*db);
}

TEST(AppDatabaseTest, AVersionThreeFileRunsNeitherStep) {
  const QString path = freshDatabasePath("db-current");
  {
    AppDatabase first(path);
    await(first.database());
  }
  // Starts after the first holder has closed; otherwise the CREATE statements that made the file
  // would be recorded too.
  StatementTrace trace;
  AppDatabase holder(path);
  await(holder.database());
  const QStringList statements = trace.statements();
  ASSERT_FALSE(statements.isEmpty()) << "the trace sees the open";
  for (const QString& sql : statements) {
    // A plain read of user_version passes, setting it does not. Even CREATE INDEX IF NOT EXISTS
    // would fail here although it changes nothing, so an open has to find out that an index is
    // present before it issues any CREATE.
    EXPECT_FALSE(sql.contains("CREATE", Qt::CaseInsensitive) || sql.contains("ALTER", Qt::CaseInsensitive) ||
                 sql.contains("user_version=", Qt::CaseInsensitive))
        << sql.toStdString();
  }
}

// What SQLite plans for a query, its steps joined.
QString planOf(Database& db, const QString& sql, const QVariantList& values) {
  QStringList steps;
  // The last column of each plan row is the readable step; the ones before it are numbers. The
  // query is planned but not run.
  for (const QVariantList& row : db.rows("EXPLAIN QUERY PLAN " + sql, values)) steps << row.last().toString();
  return steps.join("; ");
}

TEST(AppDatabaseTest, TheQueuesHotQueriesUseIndexesAddedToEveryFileWithNothingElseChanged) {
  const QString path = freshDatabasePath("db-indexes");
  {
    // A version 3 file of an earlier build: the same tables, a queued row, no index.
    AppDatabase first(path);
    Database* db = await(first.database());
    // A new file gets both indexes, so they are dropped to imitate the earlier build. The version
    // stays 3, which means the next open has to add them without relying on an upgrade step.
    db->execScript("DROP INDEX sync_queue_pending_duplicate; DROP INDEX sync_queue_due");
    db->exec(
        "INSERT INTO sync_queue (id, school_id, entity_type, entity_id, operation, payload_json, created_at) "
        "VALUES ('q1', 's1', 'student', 'st1', 'create', 'sealed', '2025-06-01T09:00:00.000')");
  }
  AppDatabase holder(path);
  Database* db = await(holder.database());
  expectVersion3Schema(*db);
  EXPECT_EQ(tableNames(*db), kAllTables);
  EXPECT_EQ(db->rows("SELECT id, payload_json, status, priority FROM sync_queue"),
            std::vector<QVariantList>({{"q1", "sealed", "pending", 3}}));
  // A covering index holds every column the query uses, so the duplicate check reads no table rows
  // and none of their payloads.
  const QString duplicate = planOf(*db,
                                   "SELECT 1 FROM sync_queue WHERE entity_id = ? AND entity_type = ? AND checksum = ? "
                                   "AND status IN ('pending','running') LIMIT 1",
                                   {"st1", "student", "c"});
  EXPECT_TRUE(duplicate.contains("USING COVERING INDEX sync_queue_pending_duplicate")) << duplicate.toStdString();
  // The list names every column of sync_queue but payload_json. Asking for a column the index
  // lacks would send SQLite back to the table, and the word COVERING would vanish from the plan.
  const QString due = planOf(*db,
                             "SELECT rowid, id, school_id, entity_type, entity_id, operation, status, retry_count, "
                             "last_error, created_at, synced_at, next_retry_at, priority, checksum, archived_at "
                             "FROM sync_queue WHERE status = 'pending' AND (next_retry_at IS NULL OR next_retry_at "
                             "<= ?) AND school_id = ? ORDER BY priority ASC, created_at ASC",
                             {"2026-01-01T00:00:00.000", "s1"});
  EXPECT_TRUE(due.contains("USING COVERING INDEX sync_queue_due")) << due.toStdString();
  // SQLite names a temporary B-tree in the plan when it has to sort. Without one, the index itself
  // delivers priority and then created_at order for the given status and school.
  EXPECT_FALSE(due.contains("TEMP B-TREE")) << "read in its order, not sorted";
}

TEST(AppDatabaseTest, ANewerFileIsRefusedAndLeftByteForByte) {
  const QString path = freshDatabasePath("db-newer");
  // One above the version the program knows, the nearest number that must be refused.
  writeOldFile(path, 4);
  const QByteArray before = fileBytes(path);
  AppDatabase holder(path);
  try {
    await(holder.database());
    FAIL() << "a version 4 file must be refused";
  } catch (const kit::sql::SqlError& e) {
    EXPECT_STREQ(e.what(), "tessaro.db has schema version 4; this program knows version 3");
  }
  EXPECT_FALSE(holder.isOpen());
  EXPECT_EQ(fileBytes(path), before);
  // Turning on WAL would rewrite bytes in the file's header, so the version has to be checked
  // before the journal mode is set.
  EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST(AppDatabaseTest, EntriesLeftRunningArePendingAgainAfterAReopen) {
  const QString path = freshDatabasePath("db-running");
  {
    AppDatabase holder(path);
    Database* db = await(holder.database());
    const char* insert =
        "INSERT INTO sync_queue (id, school_id, entity_type, entity_id, operation, payload_json, status, "
        "retry_count, last_error, created_at, next_retry_at) VALUES (?, 's1', 'attendance', 'e', 'create', "
        "'p', ?, "
        "2, 'timeout', '2026-01-01T00:00:00.000', '2026-01-01T00:05:00.000')";
    // The rows go in after the first open, so whatever that open resets cannot touch them; the
    // second open is the one under test.
    for (const char* status : {"running", "failed", "synced", "needs_approval"}) {
      db->exec(insert, {QString("q-") + status, status});
    }
  }
  AppDatabase reopened(path);
  Database* db = await(reopened.database());
  const auto rows =
      db->rows("SELECT id, status, retry_count, last_error, next_retry_at FROM sync_queue ORDER BY id");
  // Stops here if a row is lost, since the loop below checks just the rows it is given.
  ASSERT_EQ(rows.size(), 4u);
  const std::map<QString, QString> expected{{"q-failed", "failed"},
                                            {"q-needs_approval", "needs_approval"},
                                            {"q-running", "pending"},
                                            {"q-synced", "synced"}};
  for (const QVariantList& r : rows) {
    EXPECT_EQ(r[1].toString(), expected.at(r[0].toString())) << r[0].toString().toStdString();
    // Only the status of the running row changes. The retry count of 2, the last error and the
    // time of the next try stay as they were, for that row as for the others.
    EXPECT_EQ(r[2].toInt(), 2);
    EXPECT_EQ(r[3].toString(), "timeout");
    EXPECT_EQ(r[4].toString(), "2026-01-01T00:05:00.000");
  }
}

TEST(AppDatabaseTest, ConcurrentFirstCallersShareOneOpenAndAFailedOpenIsRetried) {
  const QString path = freshDatabasePath("db-shared");
  std::atomic<int> opens{0};
  std::atomic<bool> failNext{true};
  AppDatabase holder(AppDatabase::Opener([&] {
    ++opens;
    // Keeps the open under way while the other callers arrive. Without the pause a failed open
    // could be over before the next caller asks, and that caller would start another.
    QThread::msleep(30);
    // exchange returns the old value, so it is true once: the first open throws and later ones
    // reach the real file.
    if (failNext.exchange(false)) throw kit::sql::SqlError(SQLITE_CANTOPEN, "disk unplugged");
    return AppDatabase::openFile(path);
  }));
  for (int round = 0; round < 2; ++round) {
    std::vector<QCoro::Task<Database*>> callers;
    // All ten calls are made before any is awaited, so they wait on the same open.
    for (int i = 0; i < 10; ++i) callers.push_back(holder.database());
    // Equal pointers collapse in the set, so a size of 1 means that the ten callers got one
    // handle.
    std::set<Database*> handles;
    int failures = 0;
    for (auto& caller : callers) {
      try {
        handles.insert(await(std::move(caller)));
      } catch (const kit::sql::SqlError& e) {
        EXPECT_STREQ(e.what(), "disk unplugged");
        ++failures;
      }
    }
    if (round == 0) {
      EXPECT_EQ(failures, 10) << "every caller of the failed open hears of it";
      EXPECT_FALSE(holder.isOpen());
    } else {
      EXPECT_EQ(failures, 0);
      EXPECT_EQ(handles.size(), 1u);
      EXPECT_TRUE(holder.isOpen());
    }
    // One open per round however many callers: 1 after the failed round, 2 after the good one.
    EXPECT_EQ(opens.load(), round + 1);
  }
  // Once open, further calls return the same handle and the count stays at 2.
  EXPECT_EQ(await(holder.database()), await(holder.database()));
  EXPECT_EQ(opens.load(), 2);
}

// A caller still waiting for the open when the holder goes (its test or screen ended) would be given a
// handle closed the moment the open's frame lets go: it hears of the closing instead.
TEST(AppDatabaseTest, ACallerWaitingWhenTheHolderGoesIsGivenNoClosedHandle) {
  const QString path = freshDatabasePath("db-gone");
  // The path is copied into the opener, which may still be running after the holder, and even the
  // test, has ended.
  auto holder = std::make_unique<AppDatabase>(AppDatabase::Opener([path] {
    QThread::msleep(50);
    return AppDatabase::openFile(path);
  }));
  QCoro::Task<Database*> caller = holder->database();
  // The call comes first and the 50 ms pause keeps its open unfinished, so the holder goes while
  // the caller is still waiting.
  holder.reset();
  EXPECT_THROW(await(std::move(caller)), kit::sql::SqlError);
}

// Builds the expected path from the same LUMORA_HOME variable, so the test holds wherever the run
// puts its home folder.
TEST(AppDatabaseTest, TheProgramsFileIsTessaroDbInTheDatabasesFolder) {
  EXPECT_EQ(AppDatabase::defaultPath(),
            QDir(qEnvironmentVariable("LUMORA_HOME")).filePath("databases/tessaro.db"));
}

}  // namespace
