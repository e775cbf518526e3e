/*
 * Runs the status notifier over real database files, damaged, too new, fresh or impossible to
 * create, and compares both the reported state and the bytes on disk. The helpers build a bad file
 * and close it; the notifier then checks it through an AppDatabase on the same path and, when
 * asked, moves it aside. The first test depends on that order: check first, then move, then read
 * the state again.
 */
#include "core/database/local_database_status.h"
#include "core/database/sqlite/app_database.h"
#include "kit/sqlite.h"
#include "support/test_util.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using lumora::test::await;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion ends just this helper when the open fails, and the calling test runs on. The bytes
// are on disk once f closes at the end of the scope.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A file of a later program: a database whose schema version is above ours.
void writeNewerSchema(const QString& path) {
  // Without WAL the whole database sits in the main file, so the test can lay its own "-wal"
  // beside it.
  kit::sql::Database db(path, {.wal = false});
  db.execScript("CREATE TABLE later (id TEXT PRIMARY KEY); PRAGMA user_version = 9");
}

}  // namespace

TEST(LocalDatabaseStatusTest, AnUnreadableFileIsKeptByteForByteUntilTheUserMovesItAside) {
  struct Case {
    const char* what;
    std::function<void(const QString&)> make;
  };
  // The first file has no SQLite header at all; the second is a sound database refused for its
  // version, 9.
  const Case cases[] = {
      {"not a database", [](const QString& p) { write(p, QByteArray(4096, '\x5a') + "tail"); }},
      {"a newer version", writeNewerSchema},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = lumora::test::freshDir("damaged-db");
    const QString path = dir + "/tessaro.db";
    c.make(path);
    // Written after make has closed its connection, so the stale journal meets no reader before
    // the notifier.
    write(path + "-wal", "stale journal");
    const QByteArray original = readAll(path);
    AppDatabase database(path);
    LocalDatabaseStatusNotifier status(database);

    await(status.check());
    EXPECT_TRUE(status.state().isUnreadable());
    EXPECT_EQ(status.state().folder(), QDir::toNativeSeparators(dir));
    EXPECT_FALSE(status.state().reason.isEmpty());
    await(status.check());  // a second reader tries again and changes nothing either
    EXPECT_EQ(readAll(path), original);
    EXPECT_FALSE(database.isOpen());

    // movedTo is a bare file name, for example tessaro.db.damaged-20250601-090000.db, so the reads
    // below put the folder in front. The journal's "-wal" comes after the whole new name, which
    // keeps it paired with its database.
    const MoveAsideResult moved = await(status.moveDamagedFileAside());
    ASSERT_TRUE(moved.movedTo) << moved.failure.value_or(QString()).toStdString();
    EXPECT_EQ(moved.failure, std::nullopt);
    EXPECT_TRUE(
        QRegularExpression("^tessaro\\.db\\.damaged-\\d{8}-\\d{6}\\.db$").match(*moved.movedTo).hasMatch())
        << moved.movedTo->toStdString();
    EXPECT_EQ(readAll(dir + "/" + *moved.movedTo), original);
    EXPECT_EQ(readAll(dir + "/" + *moved.movedTo + "-wal"), "stale journal");
    // The program goes on with a new, empty database at the old place.
    EXPECT_TRUE(database.isOpen());
    EXPECT_EQ(status.state().health, LocalDatabaseStatus::Health::readable);
    EXPECT_EQ(status.state().movedTo, moved.movedTo);
    EXPECT_EQ((*await(database.database())).userVersion(), AppDatabase::kSchemaVersion);
    // A readable file is never moved.
    EXPECT_TRUE(await(status.moveDamagedFileAside()).failure.has_value());
    // The pattern must end in ".db", so the moved "-wal" is not counted; a second move would make
    // this 2.
    EXPECT_EQ(QDir(dir).entryList({"*.damaged-*.db"}).size(), 1);
  }
}

TEST(LocalDatabaseStatusTest, AReadableOrMissingFileIsNotCalledUnreadable) {
  const QString dir = lumora::test::freshDir("fresh-db");
  AppDatabase fresh(dir + "/tessaro.db");
  LocalDatabaseStatusNotifier status(fresh);
  await(status.check());
  EXPECT_EQ(status.state().health, LocalDatabaseStatus::Health::readable);

  // A folder the file cannot be made in: nothing exists that the user could lose or move.
  AppDatabase nowhere(dir + "/missing/folder/tessaro.db");
  LocalDatabaseStatusNotifier none(nowhere);
  await(none.check());
  EXPECT_EQ(none.state().health, LocalDatabaseStatus::Health::unknown);
}
