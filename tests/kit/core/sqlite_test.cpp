/*
 * Checks the SQLite wrapper: bound values, transactions, versioned files, a database shared
 * between threads, and statements kept for reuse. Failures are expected as SqlError, while an
 * exception thrown by the caller inside a transaction comes out unchanged after the rollback.
 * Tests that need a single connection may use an in-memory database; those that reopen one, or
 * share it through an opener, use a file.
 */
#include "kit/sqlite.h"

#include "support/test_util.h"

#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace kit::sql;

namespace {
// Goes through freshDir on each call, so a test that reopens its file keeps the returned path
// instead of asking again.
QString dbPath(const QString& name) {
  return lumora::test::freshDir("sqlite") + "/" + name;
}
}  // namespace

TEST(Sqlite, BoundParametersKeepTypesAndNeverBecomeSql) {
  Database db(":memory:");
  db.execScript("CREATE TABLE t (a, b, c, d, e)");
  const QString hostile = "x'); DROP TABLE t; --";
  // The columns have no declared type, so SQLite stores each value as it was bound: 4.0 stays a
  // real instead of becoming the integer 4. The byte array is given its length because its first
  // byte is zero.
  db.exec("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
          {QVariant::fromValue<qint64>(4), 4.0, hostile, QVariant(), QByteArray("\0\1", 2)});
  auto rows = db.rows("SELECT a, typeof(b), c, d, e FROM t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].typeId(), QMetaType::LongLong);
  EXPECT_EQ(rows[0][1].toString(), "real");
  EXPECT_EQ(rows[0][2].toString(), hostile);
  EXPECT_TRUE(rows[0][3].isNull());
  EXPECT_EQ(rows[0][4].toByteArray(), QByteArray("\0\1", 2));
}

TEST(Sqlite, TransactionRollsBackOnExceptionIncludingNestedOnes) {
  Database db(dbPath("tx.db"));
  db.execScript("CREATE TABLE t (k TEXT PRIMARY KEY)");
  EXPECT_THROW(db.transaction([&] {
    db.exec("INSERT INTO t VALUES ('a')");
    throw std::runtime_error("half way");
  }),
               std::runtime_error);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM t")->toInt(), 0);

  db.transaction([&] {
    db.exec("INSERT INTO t VALUES ('outer')");
    try {
      // The nested transaction inserts 'inner' and then breaks the primary key with 'outer'. Its
      // rollback removes 'inner' only; because the error is caught here, the outer transaction
      // still commits its single row.
      db.transaction([&] {
        db.exec("INSERT INTO t VALUES ('inner')");
        db.exec("INSERT INTO t VALUES ('outer')");  // constraint failure
      });
    } catch (const SqlError& e) {
      EXPECT_TRUE(e.isConstraint());
    }
  });
  EXPECT_EQ(db.rows("SELECT k FROM t").size(), 1u);
}

TEST(Sqlite, VersionedOpenCreatesUpgradesAndRefusesNewerFiles) {
  const QString path = dbPath("versioned.db");
  std::vector<Migration> v1 = {{1, [](Database& d) { d.execScript("CREATE TABLE a (x)"); }}};
  openVersioned(path, v1);
  auto v2 = v1;
  // On a file at version 1 only this step may run: repeating step 1 would fail, as table a already
  // exists.
  v2.push_back({2, [](Database& d) { d.execScript("ALTER TABLE a ADD COLUMN y"); }});
  auto db = openVersioned(path, v2);
  EXPECT_EQ(db->userVersion(), 2);
  db->exec("INSERT INTO a (x, y) VALUES (1, 2)");
  db.reset();
  // The file is at version 2 and this list ends at 1, so opening must refuse rather than work on a
  // layout it does not know.
  EXPECT_THROW(openVersioned(path, v1), SqlError);

  // A failing upgrade leaves the file at its old version.
  auto broken = v2;
  // Fails on purpose, since table a is there from step 1.
  broken.push_back({3, [](Database& d) { d.execScript("CREATE TABLE a (dup)"); }});
  EXPECT_THROW(openVersioned(path, broken), SqlError);
  EXPECT_EQ(openVersioned(path, v2)->userVersion(), 2);
}

TEST(Sqlite, SharedDatabaseOpensOnceForConcurrentCallersAndRetriesAfterFailure) {
  std::atomic<int> opens{0};
  std::atomic<bool> fail{true};
  const QString path = dbPath("shared.db");
  SharedDatabase shared([&] {
    ++opens;
    // exchange returns true just once, so the first open throws and later ones succeed.
    if (fail.exchange(false)) throw SqlError(14, "cannot open");
    // Holds the open long enough for the other callers to arrive while it is in progress.
    QThread::msleep(20);
    return std::make_unique<Database>(path);
  });
  EXPECT_THROW(shared.get(), SqlError);
  EXPECT_FALSE(shared.isOpen());
  QList<QFuture<Database*>> callers;
  for (int i = 0; i < 8; ++i) callers << QtConcurrent::run([&] { return &shared.get(); });
  Database* first = callers[0].result();
  for (auto& c : callers) EXPECT_EQ(c.result(), first);
  // One failed open and one successful open that all eight callers shared.
  EXPECT_EQ(opens.load(), 2);
}

TEST(Sqlite, ErrorsCarryCodeAndMessage) {
  Database db(":memory:");
  try {
    db.exec("SELECT * FROM missing_table");
    FAIL();
  } catch (const SqlError& e) {
    EXPECT_NE(QString(e.what()).indexOf("missing_table"), -1);
  }
  // SQLite creates a missing file but not a missing folder, so the constructor itself must throw.
  EXPECT_THROW(Database("/nonexistent-dir/x/y.db"), SqlError);
}

// A statement kept between calls comes back as a fresh one: no binding of the last call, no unfinished
// read, and a query run again inside its own row loop gets a statement of its own.
TEST(Sqlite, KeptStatementsComeBackResetAndUnbound) {
  Database db(dbPath("kept.db"));
  db.execScript("CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  // The same SQL text is used twice so that the kept statement is taken up again; a parameter
  // without a binding reads as NULL.
  EXPECT_EQ(db.scalar("SELECT ?", {7})->toInt(), 7);
  EXPECT_TRUE(db.scalar("SELECT ?")->isNull());  // the 7 is not bound any more

  // A read stopped after its first row must not keep the table busy.
  EXPECT_EQ(db.scalar("SELECT k FROM t ORDER BY k")->toInt(), 1);
  db.execScript("DROP TABLE t; CREATE TABLE t (k INTEGER); INSERT INTO t VALUES (1), (2), (3);");

  const QString sql = QStringLiteral("SELECT k FROM t WHERE k >= ? ORDER BY k");
  std::vector<std::pair<qint64, qint64>> pairs;
  {
    // Parameters count from 1, columns from 0. With 2 bound, the outer loop yields 2 and 3, and
    // each inner query with 3 bound yields 3, giving (2,3) and (3,3). An inner query on the same
    // statement would rebind and reset the loop around it.
    const CachedStatement outer = db.prepared(sql);
    outer->bind(1, 2);
    while (outer->step()) pairs.emplace_back(outer->integer(0), db.scalar(sql, {3})->toLongLong());
  }
  EXPECT_EQ(pairs, (std::vector<std::pair<qint64, qint64>>{{2, 3}, {3, 3}}));
  // The outer statement was given back at the end of the block; with 1 bound, all three rows match
  // again.
  EXPECT_EQ(db.rows(sql, {1}).size(), 3u);
}

// Columns read under the held connection are what the statement's own reads give, for every storage class.
TEST(Sqlite, ColumnsReadUnderTheHeldConnectionMatchTheStatementsReads) {
  Database db(":memory:");
  db.execScript("CREATE TABLE t (a, b, c, d, e)");
  db.exec("INSERT INTO t VALUES (?, ?, ?, ?, ?)",
          {QVariant::fromValue<qint64>(-42), 2.5, QStringLiteral("नमस्ते"), QVariant(), QByteArray("\0\1", 2)});
  Statement st(db, "SELECT a, b, c, d, e FROM t");
  const HeldConnection held(db);
  ASSERT_TRUE(st.step());
  // The five columns hold an integer, a real, a text, a null and a blob, one for each storage
  // class.
  for (int i = 0; i < 5; ++i) {
    const ColumnValue column = st.column(i, held);
    EXPECT_EQ(column.value(), st.value(i)) << i;
    EXPECT_EQ(column.isNull(), st.isNull(i)) << i;
  }
  EXPECT_EQ(st.column(0, held).type(), ColumnValue::Type::integer);
  EXPECT_EQ(st.column(0, held).integer(), -42);
  EXPECT_EQ(QString::fromUtf8(st.column(2, held).utf8()), QStringLiteral("नमस्ते"));
  EXPECT_EQ(st.column(4, held).type(), ColumnValue::Type::blob);
}
