#pragma once

#include "kit/provider.h"
#include "kit/sqlite.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// The one handle of the local database tessaro.db. The file is opened once per program run, on a
// worker, by whoever asks first; everyone who asks while that open runs shares it, and a failed open
// leaves no handle, so the next caller tries again. The handle then stays open for the program's life.
class AppDatabase {
 public:
  static constexpr int kSchemaVersion = 3;
  using Opener = std::function<std::unique_ptr<kit::sql::Database>()>;

  // The program's holder, over defaultPath().
  static AppDatabase& instance();
  // "tessaro.db" in the "databases" folder of the data folder.
  static QString defaultPath();

  explicit AppDatabase(QString path);
  // Tests hold an open back or let it fail; `path` names the file the opener opens, if any.
  explicit AppDatabase(Opener opener, QString path = {});
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // The open database (never null), opening it first when needed; a failure of the open reaches
  // the caller. Use the handle on the UI thread only.
  QCoro::Task<kit::sql::Database*> database();
  bool isOpen() const;
  // The file this holder opens; empty when an opener of a test gave none.
  const QString& path() const { return m_path; }

  // The whole open of a file: refuses a schema newer than kSchemaVersion without writing to the
  // file, creates or upgrades the tables in one transaction (a failure leaves the file as it was),
  // and puts back to pending the queue entries a stopped program left running.
  static std::unique_ptr<kit::sql::Database> openFile(const QString& path);

 private:
  struct State;
  static QCoro::Task<kit::sql::Database*> _openOnWorker(std::shared_ptr<State> state);
  std::shared_ptr<State> m_state;
  QString m_path;
};

// Returns AppDatabase::instance(); every table user reads the holder through it.
extern const kit::Provider<AppDatabase> appDatabaseProvider;
