/*
 * Reads a school's students and table rows from the local database, then hands encoding and file
 * writing to a worker that owns a copy of the data. The daily file and the ZIP export share one
 * JSON document, while the PDF and the spreadsheet are built from the student list alone. A
 * restore runs the other way: the archive is read and parsed in full before the transaction opens,
 * so a bad file is refused before a row is touched. The school id is checked before it becomes
 * part of a path, and exports and restores also check the signed-in user's right first.
 */
#include "core/offline/backup/school_backup_service.h"

#include "core/admin/domain/state_error.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/classroom_snapshot/services/snapshot_history_service.h"
#include "core/database/sqlite/app_database.h"
#include "core/export/xlsx_writer.h"
#include "core/logging/app_logger.h"
#include "core/logging/console_print.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "core/school_context/domain/school_tenant_guard.h"
#include "kit/async.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/paths.h"
#include "kit/private_files.h"
#include "kit/sqlite.h"
#include "kit/zip_reader.h"
#include "kit/zip_writer.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

const QString kSchoolBackupTag = QStringLiteral("SchoolBackupService");

// The backup document's row lists: its key, and the table read for it.
struct BackupTable {
  const char* key;
  const char* table;
};
// Export and restore both walk this list, so an entry added here takes part in both. Its table
// needs the columns school_id, which the export filters on, and sync_status, which the restore
// sets. The key is the name in the file and may differ from the table, as "fees" does for
// fees_local.
constexpr BackupTable kBackupTables[] = {{"attendance", "attendance"}, {"homework", "homework"},
                                         {"marks", "marks"},           {"timetable", "timetable"},
                                         {"fees", "fees_local"},       {"library", "library_local"}};

// The JSON library expects UTF-8, which is what toStdString gives.
std::string backupStd(const QString& text) {
  return text.toStdString();
}

// An SQL identifier cannot be bound as a parameter, so it is quoted into the statement, with inner
// quotes doubled: a"b becomes "a""b".
QString backupQuotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// A stored value as the backup carries it: text, integer, real or null. Blobs have no JSON form.
kit::OrderedJson backupCell(const kit::sql::Statement& row, int column, const QString& table) {
  const QVariant value = row.value(column);
  if (!value.isValid() || value.isNull()) return nullptr;
  switch (value.typeId()) {
    case QMetaType::LongLong: return value.toLongLong();
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return backupStd(value.toString());
    default:
      throw std::runtime_error(QStringLiteral("Column %1 of table %2 holds a value without a JSON form")
                                   .arg(row.columnName(column), table)
                                   .toStdString());
  }
}

// The table name goes into the SQL text as it stands, so callers pass only the fixed names of this
// file. Ordering by rowid keeps the rows in a repeatable order, and a school without rows gives an
// empty list, not null.
kit::OrderedJson backupRows(kit::sql::Database& db, const QString& table, const QString& schoolId) {
  kit::OrderedJson rows = kit::OrderedJson::array();
  kit::sql::Statement select(
      db, QStringLiteral("SELECT * FROM %1 WHERE school_id = ? ORDER BY rowid").arg(table));
  select.bind(1, schoolId);
  const int columns = select.columnCount();
  while (select.step()) {
    kit::OrderedJson row = kit::OrderedJson::object();
    for (int c = 0; c < columns; ++c) row[backupStd(select.columnName(c))] = backupCell(select, c, table);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The table's own columns: a restored element names only these.
QStringList backupTableColumns(kit::sql::Database& db, const QString& table) {
  QStringList columns;
  for (const QVariantList& row : db.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
    columns << row.value(0).toString();
  return columns;
}

// A restored value to bind: texts, numbers, booleans and null; a list or an object fits no column.
QVariant backupRestoredValue(const kit::OrderedJson& value, const QString& column, const QString& table) {
  if (value.is_null()) return QVariant();
  if (value.is_boolean()) return value.get<bool>();
  // The library's is_number_integer is also true for unsigned numbers, and its parser stores
  // non-negative integers as unsigned. So -5 is taken here, while 5 falls through to the unsigned
  // branch.
  if (value.is_number_integer() && !value.is_number_unsigned())
    return QVariant::fromValue<qint64>(value.get<qint64>());
  if (value.is_number_unsigned()) {
    const auto n = value.get<quint64>();
    // SQLite integers are signed 64-bit. A larger number is kept as a double at the cost of exact
    // digits: 9223372036854775807 still binds as an integer, 9223372036854775808 becomes a double.
    if (n > static_cast<quint64>(std::numeric_limits<qint64>::max())) return static_cast<double>(n);
    return QVariant::fromValue<qint64>(static_cast<qint64>(n));
  }
  if (value.is_number_float()) return value.get<double>();
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  throw std::runtime_error(
      QStringLiteral("Invalid backup — %1.%2 holds a list or an object").arg(table, column).toStdString());
}

// The element's list under `key`: missing or null is empty; anything else but a list is refused.
const kit::OrderedJson& backupList(const kit::OrderedJson& document, const char* key) {
  // The function returns a reference, so the empty list has to be static; a local one would
  // dangle. In the other case the reference points into the document, which must outlive its use.
  static const kit::OrderedJson kEmpty = kit::OrderedJson::array();
  const auto it = document.find(key);
  if (it == document.end() || it->is_null()) return kEmpty;
  if (!it->is_array())
    throw std::runtime_error(
        QStringLiteral("Invalid backup — \"%1\" is not a list").arg(QLatin1String(key)).toStdString());
  return *it;
}

// These fields must be texts when present. A number or a list in one of them is refused with the
// student's id and the key, while a missing or null field passes.
constexpr const char* kStudentTextKeys[] = {"studentIdCode", "name",       "rollNumber",  "admissionNumber",
                                            "className",     "parentName", "parentMobile"};

// A restored student: its element read as the local record reads, in the receiving school.
StudentProfile backupRestoredStudent(const kit::OrderedJson& element, const QString& id,
                                     const QString& schoolId) {
  for (const char* key : kStudentTextKeys) {
    const auto it = element.find(key);
    if (it != element.end() && !it->is_null() && !it->is_string())
      throw std::runtime_error(QStringLiteral("Invalid backup — student %1: \"%2\" is not a text")
                                   .arg(id, QLatin1String(key))
                                   .toStdString());
  }
  StudentProfile student = StudentLocalDao::fromLocalJson(id, kit::fromOrderedJson(element).toMap());
  // Set after the element is read, so the receiving school wins over a school named in the file.
  student.schoolId = schoolId;
  return student;
}

// Local time, not UTC. Its first ten characters, such as 2026-03-05, date the daily file, so a new
// backup day begins at local midnight.
QString backupNowIso() {
  return kit::LocalDateTime::now().toIso8601();
}

// "2026-03-05 09:07:00.000": the local date and time as the summary states it.
QString backupDisplayTime(const kit::LocalDateTime& at) {
  return at.toIso8601().replace(u'T', u' ');
}

// Turns the error text of the file helper into an exception, so that callers on a worker have one
// way to fail.
void writeBackupFile(const QString& path, const QByteArray& bytes) {
  if (const std::optional<QString> error = kit::privatefiles::writePrivateFile(path, bytes))
    throw std::runtime_error(error->toStdString());
}

// Runs `job` on a worker and gives its value; its exception reaches the caller.
template <class Job>
auto onBackupWorker(Job job) -> QCoro::Task<decltype(job())> {
  using Result = decltype(job());
  // The exception is caught on the worker and carried back as a value. Left to QFuture, one not
  // derived from QException would arrive as QUnhandledException and lose its type and message. The
  // job is copied into this wrapper, so it must be copyable, and it must return a value because
  // the result sits in an optional.
  auto guarded = [job]() -> std::pair<std::optional<Result>, std::exception_ptr> {
    try {
      return {job(), nullptr};
    } catch (...) {
      return {std::nullopt, std::current_exception()};
    }
  };
  QFuture<std::pair<std::optional<Result>, std::exception_ptr>> pending = QtConcurrent::run(guarded);
  auto outcome = co_await pending;
  // Exactly one half of the pair is filled: either the exception is rethrown here or the optional
  // below holds a value.
  if (outcome.second) std::rethrow_exception(outcome.second);
  co_return std::move(*outcome.first);
}

// Makes the file's bytes on a worker and writes them there, owner-only.
template <class Make>
QCoro::Task<> writeOnBackupWorker(QString path, Make make) {
  // The path and the maker are captured by value, so the worker depends on nothing in the caller.
  // Returning true gives onBackupWorker the non-void result it needs.
  auto write = [path, make = std::move(make)]() {
    writeBackupFile(path, make());
    return true;
  };
  co_await onBackupWorker(std::move(write));
  AppLogger::info(QStringLiteral("Backup file written: ") + path, kSchoolBackupTag);
}

// Runs on a worker and takes its data as arguments. The text styles come from PdfFontService, so
// its fonts are loaded before this is called.
QByteArray backupSummaryPdf(const QString& schoolId, const std::vector<StudentProfile>& students,
                            const kit::LocalDateTime& exportedAt) {
  PdfDocument document;
  const QSizeF page = PdfPageSize::a4;
  const double margin = PdfPageSize::fromMillimetres(20);
  PdfFlow flow(document, page, QMarginsF(margin, margin, margin, margin));
  flow.paragraph(QStringLiteral("School Backup Summary — ") + schoolId,
                 PdfFontService::textStyle(true, std::nullopt, 20));
  flow.space(6);
  flow.paragraph(QStringLiteral("Exported: ") + backupDisplayTime(exportedAt), PdfFontService::textStyle());
  flow.space(12);
  flow.paragraph(QStringLiteral("Total Students: ") + QString::number(students.size()),
                 PdfFontService::textStyle());
  flow.space(8);
  PdfTable table;
  table.columns = {{.header = QStringLiteral("Roll"), .flex = 1},
                   {.header = QStringLiteral("Name"), .flex = 3},
                   {.header = QStringLiteral("Class"), .flex = 1.5},
                   {.header = QStringLiteral("Parent Mobile"), .flex = 2}};
  table.headerStyle = PdfFontService::textStyle(true, std::nullopt, 10);
  table.cellStyle = PdfFontService::textStyle(false, std::nullopt, 10);
  // The total above counts all students, but the table stops at the limit: with 450 students the
  // summary states 450 and lists the first 200.
  const size_t listed = std::min<size_t>(students.size(), SchoolBackupService::kPdfListedStudents);
  table.rows.reserve(listed);
  for (size_t i = 0; i < listed; ++i) {
    const StudentProfile& s = students[i];
    table.rows.push_back({s.rollNumber, s.name, s.className, s.parentMobile});
  }
  flow.table(table);
  return document.finish();
}

QByteArray backupStudentsWorkbook(const std::vector<StudentProfile>& students) {
  XlsxWorkbook workbook;
  workbook.sheet(QStringLiteral("Sheet1"));
  XlsxSheet& sheet = workbook.sheet(QStringLiteral("Students"));
  const QStringList headers{QStringLiteral("Roll"),   QStringLiteral("Name"),   QStringLiteral("Class"),
                            QStringLiteral("Parent"), QStringLiteral("Mobile"), QStringLiteral("Status")};
  for (int c = 0; c < headers.size(); ++c) sheet.setCell(0, c, headers[c]);
  // Row 0 holds the headers, so the first student lands in row 1. The cells below must stay in the
  // order of the headers, because only their position ties them together.
  int r = 1;
  for (const StudentProfile& s : students) {
    const QStringList cells{s.rollNumber, s.name,         s.className,
                            s.parentName, s.parentMobile, UserAccountStatusX::name(s.status)};
    for (int c = 0; c < cells.size(); ++c) sheet.setCell(r, c, cells[c]);
    ++r;
  }
  QString why;
  QByteArray bytes = encodeXlsx(workbook, &why);
  // Empty bytes are the encoder's sign of failure, with the reason in why. Throwing here keeps an
  // empty file from being written.
  if (bytes.isEmpty())
    throw std::runtime_error(QStringLiteral("Excel encode failed: %1").arg(why).toStdString());
  return bytes;
}

}  // namespace

SchoolBackupService::SchoolBackupService(AppDatabase& database, SnapshotHistoryService& history,
                                         AuthSessionNotifier& session)
    : m_database(database), m_students(database), m_history(history), m_session(session) {}

// A separator or a dot name could lead to another folder, and a colon can name a drive or a stream
// on Windows. Dots inside a longer id are accepted, so "st.mary" passes and ".." does not.
void SchoolBackupService::checkSchoolId(const QString& schoolId) {
  if (schoolId.isEmpty() || schoolId == QLatin1String(".") || schoolId == QLatin1String("..") ||
      schoolId.contains(u'/') || schoolId.contains(u'\\') || schoolId.contains(u':')) {
    throw std::invalid_argument(
        QStringLiteral("Refused school id for a backup file: \"%1\"").arg(schoolId).toStdString());
  }
}

QString SchoolBackupService::backupDir() {
  const QString folder = QDir(kit::documentsFolder()).filePath(QLatin1String(kFolderName));
  if (const std::optional<QString> error = kit::privatefiles::ensurePrivateDir(folder))
    throw std::runtime_error(error->toStdString());
  return folder;
}

void SchoolBackupService::_requireBackupRight(const QString& schoolId) const {
  const AuthSessionState& session = m_session.state();
  if (session.phase != AuthPhase::authenticated || !session.user)
    throw StateError(QStringLiteral("Sign in to back up or restore school data"));
  const AppUser& user = *session.user;
  const bool role = user.role == UserRole::superAdmin || user.role == UserRole::ngoAdmin ||
                    user.role == UserRole::principal;
  // Both tests must hold: the role alone is not enough, since the guard also decides whether this
  // user may reach this school. A user without a stored school id is passed on with an empty one.
  if (!role || !SchoolTenantGuard::canAccessSchoolData(
                   schoolId, user.role, user.storedSchoolId().value_or(QString()), user.ngoId)) {
    throw StateError(QStringLiteral(
        "Only an administrator or the principal of this school may back up or restore its data"));
  }
}

QCoro::Task<kit::OrderedJson> SchoolBackupService::_document(QString schoolId, DocumentKind kind) {
  // The service may be destroyed during a wait, so this token is taken before the first one and
  // asked after each, before a member is used again. An ended service throws rather than returning
  // a partial document that could be written as a backup.
  const kit::Alive alive = m_tasks.alive();
  kit::sql::Database* db = co_await m_database.database();
  if (!alive) throw std::runtime_error("the backup service has ended");
  const std::vector<StudentProfile> students = co_await m_students.listBySchool(schoolId);
  if (!alive) throw std::runtime_error("the backup service has ended");

  // There is no further wait from here on, so the tables are read in one stretch without other
  // work of this thread in between.
  kit::OrderedJson document = kit::OrderedJson::object();
  document["schoolId"] = backupStd(schoolId);
  document["exportedAt"] = backupStd(backupNowIso());
  if (kind == DocumentKind::daily) document["backupType"] = "auto_daily";
  kit::OrderedJson list = kit::OrderedJson::array();
  for (const StudentProfile& s : students) {
    kit::OrderedJson student = kit::OrderedJson::object();
    student["id"] = backupStd(s.id);
    // The fields are laid flat beside "id", where the restore looks for them. The JSON is held in
    // a named variable because items() only refers to it, and a temporary would be gone before the
    // loop runs.
    const kit::OrderedJson local = kit::toOrderedJson(QVariant::fromValue(StudentLocalDao::toLocalJson(s)));
    for (auto& [key, value] : local.items()) student[key] = value;
    list.push_back(std::move(student));
  }
  document["students"] = std::move(list);
  for (const BackupTable& t : kBackupTables)
    document[t.key] = backupRows(*db, QLatin1String(t.table), schoolId);
  // The queue travels in the document for reference only: the restore reads the students and the
  // tables of kBackupTables, not this list or the history below.
  document["sync_queue"] = backupRows(*db, QStringLiteral("sync_queue"), schoolId);
  if (kind == DocumentKind::daily) {
    kit::OrderedJson history = kit::OrderedJson::array();
    for (const SessionRecord& record : m_history.list()) history.push_back(record.toJson());
    document["classroom_snapshot_history"] = std::move(history);
  }
  co_return document;
}

// The id and folder checks stand outside the try block, so their errors reach the caller, while
// later ones are only printed. A file for S1 is named like backup_S1_2026-03-05.json.
QCoro::Task<> SchoolBackupService::runAutoBackupIfNeeded(QString schoolId) {
  checkSchoolId(schoolId);
  const QString folder = backupDir();
  const QString name =
      QStringLiteral("backup_") + schoolId + u'_' + backupNowIso().left(10) + QStringLiteral(".json");
  const QString path = QDir(folder).filePath(name);
  // Spares the database reads when the day is already covered. It does not settle a race between
  // two programs; creating the file once, further down, does.
  if (QFileInfo::exists(path)) co_return;
  const kit::Alive alive = m_tasks.alive();
  try {
    kit::OrderedJson document = co_await _document(schoolId, DocumentKind::daily);
    auto write = [document = std::move(document), path]() {
      const kit::privatefiles::CreateOutcome outcome =
          kit::privatefiles::createPrivateFileOnce(path, kit::compactJson(document));
      if (outcome.error) throw std::runtime_error(outcome.error->toStdString());
      return outcome.created;
    };
    const bool created = co_await onBackupWorker(std::move(write));
    // Another start of the program wrote the day's file first: the day has its backup.
    if (!created) co_return;
    // The service may have ended during the wait for the worker. These lines use only local values
    // and the static pruning, so they run without asking the token. Pruning follows a file that
    // was really created, and if it fails the new backup stays.
    consolePrint(QStringLiteral("[AutoBackup] ") + name + QStringLiteral(" created"));
    _pruneOldBackups(folder, schoolId);
  } catch (...) {
    // A service that ended meanwhile (the program closing) has no backup to report on.
    if (alive)
      consolePrint(QStringLiteral("[AutoBackup] error: ") + kit::describeException(std::current_exception()));
  }
}

void SchoolBackupService::startDailyBackup(QString schoolId) {
  if (m_dailyRuns.contains(schoolId)) return;
  // Entered before the run is spawned, so a second call during its first wait already finds it.
  m_dailyRuns.insert(schoolId);
  // The lambda captures nothing and takes what it needs as parameters. Parameters are kept in the
  // coroutine's frame, whereas captures live in the lambda object, which is gone once
  // startDailyBackup returns.
  const auto run = [](SchoolBackupService* self, kit::Alive alive, QString schoolId) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      co_await self->runAutoBackupIfNeeded(schoolId);
    } catch (...) {
      // Held back until the school is taken out of the running set; otherwise a failed run would
      // block later starts for that school. It is then rethrown to the task scope.
      failure = std::current_exception();
    }
    // With the service gone its set is gone too, so nothing may be removed and the failure is
    // dropped.
    if (!alive) co_return;
    self->m_dailyRuns.remove(schoolId);
    if (failure) std::rethrow_exception(failure);
  };
  m_tasks.spawn(run(this, m_tasks.alive(), std::move(schoolId)), QStringLiteral("SchoolBackupService"));
}

void SchoolBackupService::_pruneOldBackups(const QString& folder, const QString& schoolId) {
  // The id is escaped so that a dot in it matches only a dot. The date must follow the id
  // directly, so pruning school A leaves backup_A_B_2026-03-05.json of school A_B alone.
  const QRegularExpression daily(QStringLiteral("^backup_") + QRegularExpression::escape(schoolId) +
                                 QStringLiteral("_\\d{4}-\\d{2}-\\d{2}\\.json$"));
  QStringList names;
  for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (daily.match(file).hasMatch()) names << file;
  }
  if (names.size() <= kKeptDailyBackups) return;
  // The names differ only in their zero-padded date, so sorting by text is sorting by age, oldest
  // first. With 93 files the excess is 3 and the first three go.
  std::sort(names.begin(), names.end());
  const qsizetype excess = names.size() - kKeptDailyBackups;
  for (qsizetype i = 0; i < excess; ++i) {
    if (const std::optional<QString> error =
            kit::privatefiles::removePrivateFile(QDir(folder).filePath(names[i])))
      throw std::runtime_error(error->toStdString());
    consolePrint(QStringLiteral("[AutoBackup] pruned old: ") + names[i]);
  }
}

// The folder is asked for last, so a refused id or user does not cause it to be created.
QString SchoolBackupService::_exportPath(const QString& schoolId, const QString& suffix) const {
  checkSchoolId(schoolId);
  _requireBackupRight(schoolId);
  return QDir(backupDir()).filePath(QStringLiteral("school_") + schoolId + suffix);
}

QCoro::Task<QString> SchoolBackupService::exportZip(QString schoolId) {
  const QString path = _exportPath(schoolId, QStringLiteral("_backup.zip"));
  kit::OrderedJson document = co_await _document(schoolId, DocumentKind::zip);
  auto archive = [document = std::move(document)]() {
    // The archive holds this single entry, under the same name the restore searches for.
    const QList<kit::ZipFile> files{kit::ZipFile{QLatin1String(kBackupEntry), kit::compactJson(document)}};
    return kit::encodeZip(files);
  };
  co_await writeOnBackupWorker(path, std::move(archive));
  co_return path;
}

QCoro::Task<QString> SchoolBackupService::exportPdfSummary(QString schoolId) {
  const QString path = _exportPath(schoolId, QStringLiteral("_summary.pdf"));
  std::vector<StudentProfile> students = co_await m_students.listBySchool(schoolId);
  // Must finish before the worker starts, since the summary takes its text styles there. The
  // export time is fixed when the job is built, not when the worker gets to it.
  co_await PdfFontService::ensureLoaded();
  auto pdf = [students = std::move(students), schoolId, exportedAt = kit::LocalDateTime::now()]() {
    return backupSummaryPdf(schoolId, students, exportedAt);
  };
  co_await writeOnBackupWorker(path, std::move(pdf));
  co_return path;
}

QCoro::Task<QString> SchoolBackupService::exportExcel(QString schoolId) {
  // The name carries the clock's milliseconds, so exports made at different times get files of
  // their own, unlike the ZIP and the PDF, whose names are fixed per school.
  const QString path = _exportPath(
      schoolId, u'_' + QString::number(kit::Clock::instance().nowMicros() / 1000) + QStringLiteral(".xlsx"));
  std::vector<StudentProfile> students = co_await m_students.listBySchool(schoolId);
  auto workbook = [students = std::move(students)]() { return backupStudentsWorkbook(students); };
  co_await writeOnBackupWorker(path, std::move(workbook));
  co_return path;
}

QCoro::Task<RestoreResult> SchoolBackupService::restoreFromZip(QString path, QString schoolId) {
  checkSchoolId(schoolId);
  _requireBackupRight(schoolId);

  // The archive comes from outside: read through the capped reader, on a worker.
  auto read = [path]() -> std::optional<kit::OrderedJson> {
    kit::ZipReader reader = kit::ZipReader::openFile(path);
    const kit::ZipEntry* entry = reader.find(QLatin1String(kBackupEntry));
    // An empty optional stands only for the missing entry, which becomes a message to the user.
    // Unreadable JSON, or JSON that is not an object, throws instead.
    if (!entry) return std::nullopt;
    const QByteArray bytes = reader.readAll(*entry, kit::ZipReadOptions{.maxBytes = kMaxBackupBytes});
    std::optional<kit::OrderedJson> parsed = kit::parseJson(bytes);
    if (!parsed || !parsed->is_object())
      throw std::runtime_error("Invalid backup — backup.json is not a JSON object");
    return parsed;
  };
  const std::optional<kit::OrderedJson> document = co_await onBackupWorker(std::move(read));
  if (!document) co_return RestoreResult{QStringLiteral("Invalid backup — backup.json missing")};

  kit::sql::Database* db = co_await m_database.database();
  std::vector<StudentProfile> restored;
  // The body contains no wait, so the transaction is not held open while other work of this thread
  // runs. An exception from it abandons the whole restore, including students already inserted.
  db->transaction([&] {
    const QString updatedAt = backupNowIso();
    int drawn = 0;
    // Gives an id to a student that has none. The counter runs on across the loop and the query
    // also sees rows inserted earlier in this transaction: if restored_1 is taken, the next try is
    // restored_2.
    auto freshId = [&] {
      QString id;
      do {
        id = QStringLiteral("restored_") + QString::number(++drawn);
      } while (db->scalar(QStringLiteral("SELECT 1 FROM students WHERE id = ?"), {id}));
      return id;
    };
    for (const kit::OrderedJson& element : backupList(*document, "students")) {
      if (!element.is_object()) throw std::runtime_error("Invalid backup — a student is not an object");
      const auto idValue = element.find("id");
      QString id;
      if (idValue == element.end() || idValue->is_null()) {
        id = freshId();
      } else if (idValue->is_string()) {
        // An id in the file is kept, so restoring the same archive again addresses the same
        // students instead of adding copies.
        id = QString::fromStdString(idValue->get<std::string>());
      } else {
        throw std::runtime_error("Invalid backup — a student's \"id\" is not a text");
      }
      StudentProfile student = backupRestoredStudent(element, id, schoolId);
      db->exec(QStringLiteral("INSERT OR REPLACE INTO students (id, school_id, data_json, sync_status, "
                              "updated_at, deleted) VALUES (?, ?, ?, 'pending', ?, 0)"),
               {student.id, schoolId,
                kit::encodeJson(QVariant::fromValue(StudentLocalDao::toLocalJson(student))), updatedAt});
      restored.push_back(std::move(student));
    }
    for (const BackupTable& t : kBackupTables) {
      const QString table = QLatin1String(t.table);
      const QStringList columns = backupTableColumns(*db, table);
      for (const kit::OrderedJson& element : backupList(*document, t.key)) {
        if (!element.is_object())
          throw std::runtime_error(
              QStringLiteral("Invalid backup — a row of %1 is not an object").arg(table).toStdString());
        // The document is const, so the row is copied before its school and sync state are
        // overwritten, or added when the element lacks them. Both then pass the same column check
        // as the other keys.
        kit::OrderedJson row = element;
        row["school_id"] = backupStd(schoolId);
        row["sync_status"] = "pending";
        QStringList names;
        QVariantList values;
        for (auto& [key, value] : row.items()) {
          const QString column = QString::fromStdString(key);
          // Column names come from the file and end up in the SQL text, so only names the table
          // really has are let through. The comparison is case-sensitive, and one unknown name
          // fails the restore.
          if (!columns.contains(column))
            throw std::runtime_error(
                QStringLiteral("Invalid backup — %1 has no column \"%2\"").arg(table, column).toStdString());
          names << backupQuotedIdentifier(column);
          values << backupRestoredValue(value, column, table);
        }
        // One mark per column: three columns give "?, ?, ?". Names and values were appended
        // together, so the order of the marks matches both. Table columns absent from the element
        // take their defaults.
        QStringList marks;
        for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        db->exec(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                     .arg(backupQuotedIdentifier(table), names.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 values);
      }
    }
  });

  // Nothing is queued: a backup holds older copies, and a queued update would lay them over newer cloud
  // records. The rows wait, marked pending, as the local store's own writes do.
  AppLogger::info(QStringLiteral("Restored %1 students into %2").arg(restored.size()).arg(schoolId),
                  kSchoolBackupTag);
  co_return RestoreResult{QStringLiteral("Restored school data — will sync when online")};
}

// The service keeps references to the three objects read here, so they must outlive it.
const kit::Provider<SchoolBackupService> schoolBackupServiceProvider{
    "schoolBackupServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<SchoolBackupService>(
          ref.read(appDatabaseProvider), ref.read(snapshotHistoryServiceProvider), ref.read(authSessionProvider));
    }};
