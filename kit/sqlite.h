#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;
struct sqlite3_value;

namespace kit::sql {

// Every failure of the wrapper: the SQLite result code and its message.
class SqlError : public std::runtime_error {
 public:
  SqlError(int code, const QString& message) : std::runtime_error(message.toStdString()), m_code(code) {}
  int code() const { return m_code; }
  bool isConstraint() const;
  bool isBusy() const;

 private:
  int m_code;
};

class Database;
class HeldConnection;

// One column of a statement's current row, read without taking the connection's lock again: valid until
// the statement steps or resets, and only while the HeldConnection it was taken under lives (the
// library's values may be read only under that lock).
class ColumnValue {
 public:
  enum class Type { integer, real, text, blob, null };
  Type type() const;
  bool isNull() const { return type() == Type::null; }
  // The bytes as UTF-8 text (a number is converted as the library writes it).
  QByteArrayView utf8() const;
  qint64 integer() const;
  // As Statement::value.
  QVariant value() const;

 private:
  friend class Statement;
  explicit ColumnValue(sqlite3_value* value) : m_value(value) {}
  sqlite3_value* m_value;
};

// A prepared statement. Values are always bound, never spliced into the SQL text.
class Statement {
 public:
  Statement(Database& db, const QString& sql);
  ~Statement();
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // 1-based positional binding; QVariant null binds NULL, QByteArray binds a blob.
  Statement& bind(int index, const QVariant& value);
  Statement& bind(const QString& name, const QVariant& value);  // ":name"
  Statement& bindAll(const QVariantList& values);

  // Steps once; true while a row is available.
  bool step();
  // Runs to completion (statements without rows).
  void exec();
  void reset();

  int columnCount() const;
  QString columnName(int i) const;
  QVariant value(int i) const;
  QString text(int i) const;
  qint64 integer(int i) const;
  double real(int i) const;
  QByteArray blob(int i) const;
  bool isNull(int i) const;
  // The column for reading many rows under the connection's held lock: one call into the library per
  // column instead of one per question asked of it.
  ColumnValue column(int i, const HeldConnection& held) const;

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
};

// Holds a connection's own lock while many rows are read. The connection is opened fully mutexed, so
// every call into the library (a step, each column of each row) takes that lock; held here, each call
// only re-enters a lock this thread has, which at ten thousand rows of fifteen columns is a good part
// of the reading. Other threads wait for the connection until it is let go.
class HeldConnection {
 public:
  explicit HeldConnection(Database& db);
  ~HeldConnection();
  HeldConnection(const HeldConnection&) = delete;
  HeldConnection& operator=(const HeldConnection&) = delete;

 private:
  sqlite3_mutex* m_mutex = nullptr;
};

class StatementCache;

// A statement lent by its connection's cache: prepared once for its text, then reset, cleared of its
// bindings and taken back when the lease ends, so a hot query is not compiled again on every call. A
// text already lent out (the same query inside its own row loop) gets a statement of its own.
class CachedStatement {
 public:
  CachedStatement(CachedStatement&& o) noexcept;
  CachedStatement& operator=(CachedStatement&&) = delete;
  CachedStatement(const CachedStatement&) = delete;
  ~CachedStatement();

  Statement& operator*() const { return *m_statement; }
  Statement* operator->() const { return m_statement.get(); }

 private:
  friend class Database;
  CachedStatement(StatementCache* cache, QString sql, std::unique_ptr<Statement> statement);

  StatementCache* m_cache;
  QString m_sql;
  std::unique_ptr<Statement> m_statement;
};

// One open SQLite connection. Not shared between threads without the caller's own lock.
class Database {
 public:
  struct Options {
    bool wal = true;
    bool foreignKeys = true;
    int busyTimeoutMs = 5000;
    bool readOnly = false;
  };

  // Opens (creating) the file; ":memory:" for a private in-memory database. A file opened for writing
  // is made owner-only (0600), and so are the files SQLite keeps beside it.
  explicit Database(const QString& path);
  Database(const QString& path, Options options);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const QString& path() const { return m_path; }
  sqlite3* handle() const { return m_db; }

  // Runs one or more statements with no parameters and no rows (schema, pragmas).
  void execScript(const QString& sql);
  // The statement of this text from the connection's cache (prepared on first use); the lease must
  // end before the connection closes.
  CachedStatement prepared(const QString& sql);
  // Runs one statement with bound values.
  void exec(const QString& sql, const QVariantList& values = {});
  // First column of the first row, or nullopt when there is no row.
  std::optional<QVariant> scalar(const QString& sql, const QVariantList& values = {});
  // Every row as a list of column values.
  std::vector<QVariantList> rows(const QString& sql, const QVariantList& values = {});

  qint64 lastInsertRowId() const;
  int changes() const;

  // Runs `fn` in a transaction: committed when it returns, rolled back when it throws.
  // Nested calls become savepoints.
  void transaction(const std::function<void()>& fn);

  int userVersion();
  void setUserVersion(int version);

 private:
  sqlite3* m_db = nullptr;
  QString m_path;
  int m_depth = 0;
  std::unique_ptr<StatementCache> m_statements;
};

// A versioned schema: step i (1-based) moves the file from version i-1 to i.
struct Migration {
  int version;
  std::function<void(Database&)> apply;
};

// Opens the file and brings its schema up to the last migration inside one transaction.
// A file newer than the code is refused rather than guessed at.
std::unique_ptr<Database> openVersioned(const QString& path, const std::vector<Migration>& migrations,
                                        Database::Options options = {});

// Gives every caller the same database, opening it once even when several ask at
// the same time; a failed open is retried by the next caller.
class SharedDatabase {
 public:
  using Opener = std::function<std::unique_ptr<Database>()>;
  explicit SharedDatabase(Opener opener) : m_opener(std::move(opener)) {}

  Database& get();
  bool isOpen() const;
  void close();

 private:
  Opener m_opener;
  mutable std::mutex m_mutex;
  std::unique_ptr<Database> m_db;
};

}  // namespace kit::sql
