#pragma once

#include <QByteArray>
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
