/*
 * Wraps the SQLite C API, reached through the function table of libsqlite(), in types that own
 * their handles and throw SqlError when opening, preparing, binding, stepping or running a script
 * fails. A Database owns the connection and a cache of prepared statements; exec, scalar and rows
 * lease a statement from it, bind, step, and give it back when the lease ends. Transactions nest
 * by way of savepoints, and schema migrations run inside one. SharedDatabase opens its database on
 * first use. Statements, leases and column values all lean on the connection, so the Database has
 * to outlive them.
 */
#include "kit/sqlite.h"

#include "kit/private_files.h"
#include "kit/sqlite_library.h"

#include <cstddef>
#include <utility>

namespace kit::sql {

namespace {
// sqlite3_errmsg describes the latest call on the connection, so this must run before any other
// call on it. Without a connection only the general text for the code is available.
[[noreturn]] void fail(sqlite3* db, int rc, const QString& context = {}) {
  QString msg = db ? QString::fromUtf8(libsqlite().sqlite3_errmsg(db))
                   : QString::fromUtf8(libsqlite().sqlite3_errstr(rc));
  if (!context.isEmpty()) msg = context + QStringLiteral(": ") + msg;
  throw SqlError(rc, msg);
}

// A database holds the user's records: owner-only. SQLite creates its -wal, -shm and -journal files
// with the database file's mode, so only ones an older version left behind need tightening.
void makePrivate(const QString& path) {
  std::optional<QString> err = privatefiles::ensurePrivateFile(path);
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    // For "a.db" this visits "a.db-wal", "a.db-shm" and "a.db-journal"; after a first error the
    // rest are skipped and that error is thrown.
    if (!err) err = privatefiles::tightenIfPresent(path + QLatin1String(companion));
  }
  if (err) throw SqlError(SQLITE_CANTOPEN, QStringLiteral("open ") + path + QStringLiteral(": ") + *err);
}
}  // namespace

bool SqlError::isConstraint() const {
  // Extended codes are switched on for the connection and keep the primary code in the low byte: a
  // unique violation is 2067, or 0x813, and 0x13 is 19, SQLITE_CONSTRAINT.
  return (m_code & 0xff) == SQLITE_CONSTRAINT;
}
bool SqlError::isBusy() const {
  return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
}

// Compiles only the first statement in the text, as no tail pointer is passed; scripts of several
// statements go through Database::execScript.
Statement::Statement(Database& db, const QString& sql) : m_db(db.handle()) {
  const QByteArray utf8 = sql.toUtf8();
  const int rc =
      libsqlite().sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &m_stmt, nullptr);
  if (rc != SQLITE_OK) fail(m_db, rc, QStringLiteral("prepare"));
}

Statement::~Statement() {
  if (m_stmt) libsqlite().sqlite3_finalize(m_stmt);
}

// The source gives up its handle, otherwise both destructors would finalize the same statement.
Statement::Statement(Statement&& o) noexcept : m_db(o.m_db), m_stmt(o.m_stmt) {
  o.m_stmt = nullptr;
}

// Positions count from 1, as in SQLite. The variant's type picks the storage class: true is bound
// as the integer 1, an invalid or null variant as NULL, and a type not listed as its toString()
// text.
Statement& Statement::bind(int index, const QVariant& value) {
  int rc = SQLITE_OK;
  if (!value.isValid() || value.isNull()) {
    rc = libsqlite().sqlite3_bind_null(m_stmt, index);
  } else {
    switch (value.typeId()) {
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Long:
      case QMetaType::Short: rc = libsqlite().sqlite3_bind_int64(m_stmt, index, value.toLongLong()); break;
      case QMetaType::Double:
      case QMetaType::Float: rc = libsqlite().sqlite3_bind_double(m_stmt, index, value.toDouble()); break;
      case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local bytes are gone
        // before the statement is stepped.
        rc = libsqlite().sqlite3_bind_blob64(m_stmt, index, b.constData(),
                                             static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        const QByteArray t = value.toString().toUtf8();
        rc = libsqlite().sqlite3_bind_text64(m_stmt, index, t.constData(),
                                             static_cast<sqlite3_uint64>(t.size()), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
      }
    }
  }
  if (rc != SQLITE_OK) fail(m_db, rc, QStringLiteral("bind"));
  return *this;
}

// The name includes its prefix as written in the SQL, such as ":id". SQLite answers 0 for an
// unknown name, as real positions start at 1.
Statement& Statement::bind(const QString& name, const QVariant& value) {
  const int index = libsqlite().sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
  if (index == 0) throw SqlError(SQLITE_RANGE, QStringLiteral("no parameter named ") + name);
  return bind(index, value);
}

// values[0] goes to parameter 1. A list shorter than the parameters leaves the others as they
// were, which is NULL on a statement that was just prepared or reset.
Statement& Statement::bindAll(const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
  return *this;
}

bool Statement::step() {
  const int rc = libsqlite().sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Ends the failed run so that it does not stay active on the connection. The reset reports the
  // step's error again, so fail still finds the right message.
  libsqlite().sqlite3_reset(m_stmt);
  fail(m_db, rc);
}

void Statement::exec() {
  // Rows are stepped over and dropped, so a statement that returns some still runs to its end.
  while (step()) {
  }
}

void Statement::reset() {
  libsqlite().sqlite3_reset(m_stmt);
  // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise the next user
  // of a cached statement could run with old ones.
  libsqlite().sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const {
  return libsqlite().sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
  return QString::fromUtf8(libsqlite().sqlite3_column_name(m_stmt, i));
}

QVariant Statement::value(int i) const {
  // Follows the type of the value in this row, not the declared column type, as SQLite lets the
  // two differ from row to row.
  switch (libsqlite().sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(libsqlite().sqlite3_column_int64(m_stmt, i));
    case SQLITE_FLOAT: return libsqlite().sqlite3_column_double(m_stmt, i);
    case SQLITE_BLOB: return blob(i);
    case SQLITE_NULL: return QVariant();
    default: return text(i);
  }
}

QString Statement::text(int i) const {
  // The text is fetched before its size: the first call may convert the value to UTF-8, and the
  // byte count must be that of the converted text.
  const auto* p = reinterpret_cast<const char*>(libsqlite().sqlite3_column_text(m_stmt, i));
  const int n = libsqlite().sqlite3_column_bytes(m_stmt, i);
  return p ? QString::fromUtf8(p, n) : QString();
}

qint64 Statement::integer(int i) const {
  return libsqlite().sqlite3_column_int64(m_stmt, i);
}
double Statement::real(int i) const {
  return libsqlite().sqlite3_column_double(m_stmt, i);
}

QByteArray Statement::blob(int i) const {
  const void* p = libsqlite().sqlite3_column_blob(m_stmt, i);
  const int n = libsqlite().sqlite3_column_bytes(m_stmt, i);
  // SQLite returns a null pointer for a blob of zero length as well as for NULL, so both come back
  // as an empty array; isNull tells them apart.
  return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
}

bool Statement::isNull(int i) const {
  return libsqlite().sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// The unnamed argument makes the caller show a HeldConnection: sqlite3_column_value returns an
// unprotected value, which may be read only while the connection's mutex is held. The value lasts
// until the statement is stepped, reset or finalized.
ColumnValue Statement::column(int i, const HeldConnection&) const {
  return ColumnValue(libsqlite().sqlite3_column_value(m_stmt, i));
}

ColumnValue::Type ColumnValue::type() const {
  switch (libsqlite().sqlite3_value_type(m_value)) {
    case SQLITE_INTEGER: return Type::integer;
    case SQLITE_FLOAT: return Type::real;
    case SQLITE_BLOB: return Type::blob;
    case SQLITE_NULL: return Type::null;
    default: return Type::text;
  }
}

// The view points into SQLite's own memory without a copy, so it must not be kept past the next
// step or reset of the statement.
QByteArrayView ColumnValue::utf8() const {
  const auto* p = reinterpret_cast<const char*>(libsqlite().sqlite3_value_text(m_value));
  return p ? QByteArrayView(p, libsqlite().sqlite3_value_bytes(m_value)) : QByteArrayView();
}

qint64 ColumnValue::integer() const {
  return libsqlite().sqlite3_value_int64(m_value);
}

QVariant ColumnValue::value() const {
  switch (type()) {
    case Type::integer: return QVariant::fromValue<qint64>(integer());
    case Type::real: return libsqlite().sqlite3_value_double(m_value);
    case Type::blob: {
      const void* p = libsqlite().sqlite3_value_blob(m_value);
      const int n = libsqlite().sqlite3_value_bytes(m_value);
      return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
    }
    case Type::null: return QVariant();
    case Type::text: break;
  }
  const QByteArrayView text = utf8();
  return text.data() ? QString::fromUtf8(text.data(), text.size()) : QString();
}

// The prepared statements a connection keeps, the most recently given back first. Few texts are hot, and
// a text built with a varying number of places must not make the cache grow without end.
class StatementCache {
 public:
  // The statement leaves the list while it is in use, so no two leases share one. A nested use of
  // the same text finds nothing here and prepares its own.
  std::unique_ptr<Statement> take(const QString& sql) {
    const std::lock_guard lock(m_mutex);
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
      if (it->first == sql) {
        std::unique_ptr<Statement> statement = std::move(it->second);
        m_kept.erase(it);
        return statement;
      }
    }
    return nullptr;
  }

  // When the text is already kept, the statement passed in is finalized as the parameter goes
  // away. Otherwise it goes to the front, and a 49th entry pushes out the one at the back, the
  // longest unused.
  void give(QString sql, std::unique_ptr<Statement> statement) {
    const std::lock_guard lock(m_mutex);
    for (const auto& kept : m_kept) {
      if (kept.first == sql) return;  // a nested lease of the same text came back first
    }
    m_kept.emplace(m_kept.begin(), std::move(sql), std::move(statement));
    if (m_kept.size() > kKept) m_kept.pop_back();
  }

 private:
  static constexpr std::size_t kKept = 48;
  std::mutex m_mutex;
  std::vector<std::pair<QString, std::unique_ptr<Statement>>> m_kept;
};

CachedStatement::CachedStatement(StatementCache* cache, QString sql, std::unique_ptr<Statement> statement)
    : m_cache(cache), m_sql(std::move(sql)), m_statement(std::move(statement)) {}

CachedStatement::CachedStatement(CachedStatement&& o) noexcept
    : m_cache(o.m_cache), m_sql(std::move(o.m_sql)), m_statement(std::move(o.m_statement)) {
  // Marks the source as empty, so its destructor gives nothing back.
  o.m_cache = nullptr;
}

CachedStatement::~CachedStatement() {
  if (!m_cache || !m_statement) return;
  // Reset before it is given back, so a query left half read does not hold its read transaction
  // open and the next lease starts without bound values.
  m_statement->reset();
  m_cache->give(std::move(m_sql), std::move(m_statement));
}

// The connection's mutex is recursive, so the thread that holds it can go on making SQLite calls
// while other threads wait.
HeldConnection::HeldConnection(Database& db) : m_mutex(libsqlite().sqlite3_db_mutex(db.handle())) {
  libsqlite().sqlite3_mutex_enter(m_mutex);  // none (a connection without a lock): nothing to hold
}

HeldConnection::~HeldConnection() {
  libsqlite().sqlite3_mutex_leave(m_mutex);
}

Database::Database(const QString& path) : Database(path, Options{}) {}

Database::Database(const QString& path, Options options)
    : m_path(path), m_statements(std::make_unique<StatementCache>()) {
  // An in-memory database and the temporary one SQLite makes for an empty path have no lasting
  // file to protect, and a read-only open leaves the file's mode alone.
  if (!options.readOnly && !path.isEmpty() && path != QLatin1String(":memory:")) makePrivate(path);
  // SQLITE_OPEN_FULLMUTEX gives the connection the mutex that HeldConnection takes.
  const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                    SQLITE_OPEN_FULLMUTEX;
  const int rc = libsqlite().sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = m_db ? QString::fromUtf8(libsqlite().sqlite3_errmsg(m_db))
                             : QString::fromUtf8(libsqlite().sqlite3_errstr(rc));
    // SQLite usually hands out a connection even when opening fails, and it has to be closed. Its
    // message is copied first because it belongs to the connection.
    if (m_db) libsqlite().sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw SqlError(rc, QStringLiteral("open ") + path + QStringLiteral(": ") + msg);
  }
  libsqlite().sqlite3_extended_result_codes(m_db, 1);
  libsqlite().sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
  try {
    if (options.wal && path != QLatin1String(":memory:") && !options.readOnly) {
      execScript(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"));
    }
    // SQLite keeps this setting per connection and not in the file, so it is made at each open.
    if (options.foreignKeys) execScript(QStringLiteral("PRAGMA foreign_keys=ON;"));
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    libsqlite().sqlite3_close_v2(m_db);
    m_db = nullptr;
    throw;
  }
}

Database::~Database() {
  m_statements.reset();  // finalized while the connection is still open
  if (m_db) libsqlite().sqlite3_close_v2(m_db);
}

// Runs every statement in the text in order and stops at the first that fails; those before it
// keep their effect unless a transaction surrounds them. The message is SQLite's memory and is
// freed once copied.
void Database::execScript(const QString& sql) {
  char* err = nullptr;
  const int rc = libsqlite().sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(libsqlite().sqlite3_errstr(rc));
    libsqlite().sqlite3_free(err);
    throw SqlError(rc, msg);
  }
}

// A miss compiles the text. Either way the lease returns the statement to the cache when it is
// destroyed, also when binding or stepping throws.
CachedStatement Database::prepared(const QString& sql) {
  std::unique_ptr<Statement> statement = m_statements->take(sql);
  if (!statement) statement = std::make_unique<Statement>(*this, sql);
  return CachedStatement(m_statements.get(), sql, std::move(statement));
}

void Database::exec(const QString& sql, const QVariantList& values) {
  const CachedStatement st = prepared(sql);
  st->bindAll(values);
  st->exec();
}

// No row gives nullopt, while a row whose first column is NULL gives a null QVariant. Further rows
// are not read.
std::optional<QVariant> Database::scalar(const QString& sql, const QVariantList& values) {
  const CachedStatement st = prepared(sql);
  st->bindAll(values);
  if (!st->step()) return std::nullopt;
  return st->value(0);
}

std::vector<QVariantList> Database::rows(const QString& sql, const QVariantList& values) {
  const CachedStatement st = prepared(sql);
  st->bindAll(values);
  std::vector<QVariantList> out;
  const int columns = st->columnCount();
  while (st->step()) {
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row.push_back(st->value(i));
    out.push_back(std::move(row));
  }
  return out;
}

qint64 Database::lastInsertRowId() const {
  return libsqlite().sqlite3_last_insert_rowid(m_db);
}
int Database::changes() const {
  return libsqlite().sqlite3_changes(m_db);
}

// The depth picks the command: the outermost call uses BEGIN IMMEDIATE, a call inside it SAVEPOINT
// sp_1, one inside that sp_2. IMMEDIATE takes the write lock at once, so a busy database shows
// before fn has done any work. The depth is a plain counter without a lock of its own.
void Database::transaction(const std::function<void()>& fn) {
  const QString sp = QStringLiteral("sp_%1").arg(m_depth);
  if (m_depth == 0) {
    execScript(QStringLiteral("BEGIN IMMEDIATE"));
  } else {
    execScript(QStringLiteral("SAVEPOINT ") + sp);
  }
  // Raised only after the begin has succeeded, so a failed one leaves the depth as it was.
  ++m_depth;
  try {
    fn();
  } catch (...) {
    --m_depth;
    try {
      if (m_depth == 0) {
        execScript(QStringLiteral("ROLLBACK"));
      } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; RELEASE takes
        // it off, and the outer transaction can go on.
        execScript(QStringLiteral("ROLLBACK TO ") + sp + QStringLiteral("; RELEASE ") + sp);
      }
    } catch (...) {
      // The original failure matters more than a failed rollback.
    }
    throw;
  }
  --m_depth;
  try {
    execScript(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + sp);
  } catch (...) {
    // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail. A
    // failed RELEASE is only passed on, and the outer call rolls back if the exception reaches it.
    if (m_depth == 0) {
      try {
        execScript(QStringLiteral("ROLLBACK"));
      } catch (...) {
      }
    }
    throw;
  }
}

int Database::userVersion() {
  return scalar(QStringLiteral("PRAGMA user_version"))->toInt();
}

void Database::setUserVersion(int version) {
  execScript(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

std::unique_ptr<Database> openVersioned(const QString& path, const std::vector<Migration>& migrations,
                                        Database::Options options) {
  auto db = std::make_unique<Database>(path, options);
  // The last migration sets the target, so the list must be in ascending order of version. An
  // empty list means version 0, which is also what a new database reports.
  const int target = migrations.empty() ? 0 : migrations.back().version;
  const int current = db->userVersion();
  if (current > target) {
    throw SqlError(SQLITE_MISMATCH, QStringLiteral("database %1 has schema version %2, newer than %3")
                                        .arg(path)
                                        .arg(current)
                                        .arg(target));
  }
  if (current == target) return db;
  // A file at version 2 with migrations 1, 2 and 3 runs only 3 and is then marked 3. The version
  // number is part of the transaction, so a failing migration leaves both schema and number as
  // they were. A migration that calls transaction() itself gets a savepoint.
  db->transaction([&] {
    for (const auto& m : migrations) {
      if (m.version > current) m.apply(*db);
    }
    db->setUserVersion(target);
  });
  return db;
}

// The lock covers the opening, not the use of the result. The reference is good until close() is
// called.
Database& SharedDatabase::get() {
  std::lock_guard lock(m_mutex);
  if (!m_db) m_db = m_opener();  // a throw leaves it closed for the next caller to retry
  return *m_db;
}

bool SharedDatabase::isOpen() const {
  std::lock_guard lock(m_mutex);
  return static_cast<bool>(m_db);
}

void SharedDatabase::close() {
  std::lock_guard lock(m_mutex);
  // Destroys the database, so references from earlier get() calls end here; the next get() opens
  // it again.
  m_db.reset();
}

}  // namespace kit::sql
