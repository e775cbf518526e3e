/*
 * Holds the CREATE TABLE statements of the local database and hands them out in the groups that
 * AppDatabase runs. A new file gets all(); a version 1 file gets v2Only() and then, like a version
 * 2 file, the two single statements. Every statement says IF NOT EXISTS, so running it over an
 * existing table changes neither rows nor columns, and a new column for old files needs an ALTER
 * TABLE in the upgrade. The texts are converted on first use and returned by reference for the
 * rest of the run.
 */
#include "core/database/sqlite/table_schemas.h"

namespace {

// SQLite fills a missing created_at with the time in UTC, such as "2025-03-01 10:15:00", so it
// must not be read as local time. A row written without a school_id holds an empty string, which a
// test for NULL does not find.
constexpr char kAttendance[] =
    "CREATE TABLE IF NOT EXISTS attendance ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL DEFAULT '', "
    "student_id TEXT NOT NULL, "
    "class_id TEXT NOT NULL, "
    "date TEXT NOT NULL, "
    "time TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'present', "
    "method TEXT NOT NULL DEFAULT 'manual', "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "created_at TEXT DEFAULT (datetime('now')))";

// Score and total both default to 0, so a row written without them reads as 0 of 0 and a
// percentage has to allow for a zero total.
constexpr char kQuizResults[] =
    "CREATE TABLE IF NOT EXISTS quiz_results ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL DEFAULT '', "
    "student_id TEXT NOT NULL, "
    "class_id TEXT NOT NULL, "
    "chapter_id TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "score INTEGER NOT NULL DEFAULT 0, "
    "total INTEGER NOT NULL DEFAULT 0, "
    "quiz_type TEXT NOT NULL, "
    "date TEXT NOT NULL, "
    "answers_json TEXT, "
    "sync_status TEXT NOT NULL DEFAULT 'pending')";

// Has neither school_id nor sync_status, so a query that filters on those columns fails on this
// table. SQLite has no boolean type; is_completed starts at 0.
constexpr char kChapterProgress[] =
    "CREATE TABLE IF NOT EXISTS chapter_progress ("
    "id TEXT PRIMARY KEY, "
    "class_id TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "chapter_id TEXT NOT NULL, "
    "is_completed INTEGER NOT NULL DEFAULT 0, "
    "video_position INTEGER NOT NULL DEFAULT 0, "
    "last_accessed TEXT, "
    "completed_at TEXT)";

// The id is the only key: two rows for the same class, day and period are both accepted when their
// ids differ.
constexpr char kTimetable[] =
    "CREATE TABLE IF NOT EXISTS timetable ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL DEFAULT '', "
    "class_id TEXT NOT NULL, "
    "day_of_week INTEGER NOT NULL, "
    "period INTEGER NOT NULL, "
    "subject TEXT NOT NULL, "
    "teacher_id TEXT, "
    "start_time TEXT NOT NULL, "
    "end_time TEXT NOT NULL, "
    "sync_status TEXT NOT NULL DEFAULT 'pending')";

constexpr char kHomework[] =
    "CREATE TABLE IF NOT EXISTS homework ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL DEFAULT '', "
    "class_id TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "chapter_id TEXT NOT NULL, "
    "description TEXT NOT NULL, "
    "difficulty TEXT NOT NULL DEFAULT 'medium', "
    "due_date TEXT NOT NULL, "
    "created_by TEXT NOT NULL, "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "created_at TEXT DEFAULT (datetime('now')))";

// The path columns may be NULL, so a chapter can be listed before any of its files is known. The
// default of scanned_at applies on insert only; an update has to write the time itself.
constexpr char kContentIndex[] =
    "CREATE TABLE IF NOT EXISTS content_index ("
    "id TEXT PRIMARY KEY, "
    "class_name TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "chapter TEXT NOT NULL, "
    "video_path TEXT, "
    "pdf_path TEXT, "
    "transcript_path TEXT, "
    "summary_path TEXT, "
    "questions_path TEXT, "
    "is_cached INTEGER NOT NULL DEFAULT 0, "
    "is_ai_processed INTEGER NOT NULL DEFAULT 0, "
    "scanned_at TEXT DEFAULT (datetime('now')))";

// Only what SQL filters or sorts by needs a column here; the rest of the record lives in data_json
// and can grow without a schema change. Setting deleted removes nothing, so a reader who wants
// only current students must filter on it.
constexpr char kStudents[] =
    "CREATE TABLE IF NOT EXISTS students ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "data_json TEXT NOT NULL, "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "updated_at TEXT NOT NULL, "
    "deleted INTEGER NOT NULL DEFAULT 0)";

// Marks are REAL, so 17.5 of 20 can be stored. The student_id has no REFERENCES clause, so a mark
// can be saved before its student's row exists.
constexpr char kMarks[] =
    "CREATE TABLE IF NOT EXISTS marks ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "student_id TEXT NOT NULL, "
    "class_id TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "exam_id TEXT, "
    "marks REAL NOT NULL, "
    "max_marks REAL NOT NULL, "
    "data_json TEXT, "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "updated_at TEXT NOT NULL)";

// The last four columns are also added to older files by upgradeTables(), so their types and
// defaults must match there, such as 3 for priority. A version 1 file gets this whole table first,
// and the four additions then fail on the existing columns and are rolled back. The queue's
// indexes name most of these columns, so a renamed one would make the open fail when an index is
// created.
constexpr char kSyncQueue[] =
    "CREATE TABLE IF NOT EXISTS sync_queue ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "entity_type TEXT NOT NULL, "
    "entity_id TEXT NOT NULL, "
    "operation TEXT NOT NULL, "
    "payload_json TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', "
    "retry_count INTEGER NOT NULL DEFAULT 0, "
    "last_error TEXT, "
    "created_at TEXT NOT NULL, "
    "synced_at TEXT, "
    "next_retry_at TEXT, "
    "priority INTEGER NOT NULL DEFAULT 3, "
    "checksum TEXT, "
    "archived_at TEXT)";

constexpr char kChapterCache[] =
    "CREATE TABLE IF NOT EXISTS chapter_cache ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "class_name TEXT NOT NULL, "
    "subject TEXT NOT NULL, "
    "chapter TEXT NOT NULL, "
    "video_path TEXT, "
    "pdf_path TEXT, "
    "quiz_path TEXT, "
    "images_json TEXT, "
    "cached_at TEXT NOT NULL, "
    "size_bytes INTEGER NOT NULL DEFAULT 0)";

// The receipt_no may be NULL, so a fee can be stored before it has a receipt; collected_at has no
// default and must be given.
constexpr char kFeesLocal[] =
    "CREATE TABLE IF NOT EXISTS fees_local ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "student_id TEXT NOT NULL, "
    "amount REAL NOT NULL, "
    "fee_type TEXT NOT NULL, "
    "receipt_no TEXT, "
    "data_json TEXT, "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "collected_at TEXT NOT NULL)";

constexpr char kLibraryLocal[] =
    "CREATE TABLE IF NOT EXISTS library_local ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "book_id TEXT NOT NULL, "
    "student_id TEXT NOT NULL, "
    "action TEXT NOT NULL, "
    "sync_status TEXT NOT NULL DEFAULT 'pending', "
    "recorded_at TEXT NOT NULL)";

// The entity columns may be NULL, which leaves room for events that concern no single record. A
// NULL duration_ms tells "not measured" from a measured 0.
constexpr char kSyncEventLog[] =
    "CREATE TABLE IF NOT EXISTS sync_event_log ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "entity_type TEXT, "
    "entity_id TEXT, "
    "event_type TEXT NOT NULL, "
    "message TEXT, "
    "duration_ms INTEGER, "
    "created_at TEXT NOT NULL)";

// Both byte counts start at 0, so progress such as 512 of 2048, a quarter, needs a check for a
// zero total first. No trigger keeps updated_at current; each writer sets it.
constexpr char kLessonPackageQueue[] =
    "CREATE TABLE IF NOT EXISTS lesson_package_queue ("
    "id TEXT PRIMARY KEY, "
    "school_id TEXT NOT NULL, "
    "package_id TEXT NOT NULL, "
    "title TEXT, "
    "url TEXT NOT NULL, "
    "local_path TEXT NOT NULL, "
    "total_bytes INTEGER NOT NULL DEFAULT 0, "
    "downloaded_bytes INTEGER NOT NULL DEFAULT 0, "
    "status TEXT NOT NULL DEFAULT 'pending', "
    "retry_count INTEGER NOT NULL DEFAULT 0, "
    "last_error TEXT, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "completed_at TEXT)";

}  // namespace

// A table missing from this list does not exist in a new file. One added here reaches existing
// files only through an upgrade step and a higher kSchemaVersion. The order is free as far as
// SQLite is concerned, since no table refers to another.
const QStringList& TableSchemas::all() {
  static const QStringList statements{QString::fromLatin1(kAttendance),
                                      QString::fromLatin1(kQuizResults),
                                      QString::fromLatin1(kChapterProgress),
                                      QString::fromLatin1(kTimetable),
                                      QString::fromLatin1(kHomework),
                                      QString::fromLatin1(kContentIndex),
                                      QString::fromLatin1(kStudents),
                                      QString::fromLatin1(kMarks),
                                      QString::fromLatin1(kSyncQueue),
                                      QString::fromLatin1(kChapterCache),
                                      QString::fromLatin1(kFeesLocal),
                                      QString::fromLatin1(kLibraryLocal),
                                      syncEventLog(),
                                      lessonPackageQueue()};
  return statements;
}

// Run only for files of version 1, so a table added here would not reach a version 2 file. The
// queue's statement already holds the version 3 columns.
const QStringList& TableSchemas::v2Only() {
  static const QStringList statements{QString::fromLatin1(kStudents),  QString::fromLatin1(kMarks),
                                      QString::fromLatin1(kSyncQueue), QString::fromLatin1(kChapterCache),
                                      QString::fromLatin1(kFeesLocal), QString::fromLatin1(kLibraryLocal)};
  return statements;
}

// Separate from the lists because the upgrade to version 3 runs it alone; all() uses the same
// text, so new and upgraded files get the same table.
const QString& TableSchemas::syncEventLog() {
  static const QString statement = QString::fromLatin1(kSyncEventLog);
  return statement;
}

// Runs in the same upgrade step, for version 1 and version 2 files alike.
const QString& TableSchemas::lessonPackageQueue() {
  static const QString statement = QString::fromLatin1(kLessonPackageQueue);
  return statement;
}
