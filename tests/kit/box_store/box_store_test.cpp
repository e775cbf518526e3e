/*
 * Exercises the box store against real SQLite files: values go in through put or putAll, are
 * checked in memory, and are then read again by a second store opened on the same folder. The
 * fixture supplies the folder, the first store and the reopening step, while table functions
 * supply inputs with their expected results or stored JSON. Some tests close or bypass the store
 * and open the database directly, to inject a failure, plant a damaged row or inspect the stored
 * text. Where the exact type matters, results go through sameValue or a typeId check, since plain
 * QVariant equality would hide a change of number type.
 */
#include "kit/box_store.h"

#include "kit/box_store/box_value_check.h"
#include "kit/sqlite.h"
#include "support/test_util.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using kit::Box;
using kit::BoxStore;
using kit::StoreError;
using lumora::test::sameValue;

// A QVariant holding nullptr is valid and has type Nullptr, unlike a default QVariant(), which is
// invalid. The tests rely on that to tell a stored null from a missing key.
QVariant null() {
  return QVariant::fromValue(nullptr);
}
// A box gives whole numbers back as qint64. An expected value written as plain 4 would be an int
// and fail the type check in sameValue.
QVariant i64(qint64 v) {
  return QVariant::fromValue(v);
}

class BoxStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name is part of the folder name, so tests of this fixture do not share a
    // file.
    dir = lumora::test::freshDir(QStringLiteral("boxes-") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    store.init(dir);
  }

  // Closes the file and reads it again with a fresh store, as the next run of the app would.
  Box& reopened(const QString& name) {
    // The first store lets go of the file before the second one opens it, so what the second reads
    // can only come from disk. Box references taken from `store` read as empty from here on.
    // Another call replaces `other`, so a Box from an earlier call must not be used after it.
    store.closeAll();
    other = std::make_unique<BoxStore>();
    other->init(dir);
    return other->openBox(name);
  }

  QString dbPath() const { return QDir(dir).filePath(BoxStore::fileName()); }

  // Every key reported by `changed` on `box`.
  std::shared_ptr<QStringList> recordChanges(Box& box) {
    // The list is owned jointly by the caller and the connected lambda, so a signal that arrives
    // after the caller has dropped its pointer still has a list to write to.
    auto seen = std::make_shared<QStringList>();
    QObject::connect(&box, &Box::changed, [seen](const QString& key) { seen->push_back(key); });
    return seen;
  }

  QString dir;
  BoxStore store;
  // Null until reopened() is called; a test may use it directly only after that.
  std::unique_ptr<BoxStore> other;
};

// The name is both the key in the box and the label of a failure, so names must differ: a repeated
// one would overwrite the earlier row before the disk pass.
struct RoundTrip {
  const char* name;
  QVariant input;
  QVariant expected;  // what get() gives back
};

// Inputs and expectations differ where the store settles on one type: int and uint become qint64,
// float becomes double, a string list becomes a list, a hash becomes a map and an invalid variant
// becomes null.
std::vector<RoundTrip> roundTrips() {
  const QVariantMap nestedMap{{QStringLiteral("name"), QStringLiteral("कक्षा 8")},
                              {QStringLiteral("count"), 3},
                              {QStringLiteral("avg"), 3.0},
                              {QStringLiteral("none"), null()},
                              {QStringLiteral("empty"), QVariantMap()},
                              {QStringLiteral("tags"), QVariantList{QStringLiteral("a"), false}}};
  // Differs from nestedMap only in "count", which goes in as int 3 and comes back as qint64 3.
  // "avg" must stay the double 3.0 at this depth too.
  const QVariantMap nestedExpected{{QStringLiteral("name"), QStringLiteral("कक्षा 8")},
                                   {QStringLiteral("count"), i64(3)},
                                   {QStringLiteral("avg"), 3.0},
                                   {QStringLiteral("none"), null()},
                                   {QStringLiteral("empty"), QVariantMap()},
                                   {QStringLiteral("tags"), QVariantList{QStringLiteral("a"), false}}};
  // 4294967295 fits in qint64 and comes back as one, but the largest quint64 does not fit and
  // keeps its unsigned type. 0.1f must come back as the widened float, about 0.100000001490116,
  // not as the double 0.1. The literal 9007199254740993.0 has no exact double and rounds to
  // 9007199254740992, so that row checks a large whole double.
  return {
      {"text", QStringLiteral("नमस्ते \"quoted\" \\ \n tab\t 😀"),
       QStringLiteral("नमस्ते \"quoted\" \\ \n tab\t 😀")},
      {"empty text", QString(), QString()},
      {"text with NUL", QString(QStringLiteral("a%1b")).arg(QChar(0)),
       QString(QStringLiteral("a%1b")).arg(QChar(0))},
      // UTF-8 has no form for a lone surrogate: the file keeps "?" for it, and memory agrees with the file.
      {"text with a lone surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
       QStringLiteral("a?b")},
      {"int", 4, i64(4)},
      {"negative int", -17, i64(-17)},
      {"int64 max", i64(std::numeric_limits<qint64>::max()), i64(std::numeric_limits<qint64>::max())},
      {"int64 min", i64(std::numeric_limits<qint64>::min()), i64(std::numeric_limits<qint64>::min())},
      {"uint", QVariant::fromValue(4294967295u), i64(4294967295LL)},
      {"uint64 max", QVariant::fromValue(std::numeric_limits<quint64>::max()),
       QVariant::fromValue(std::numeric_limits<quint64>::max())},
      {"whole double", 4.0, 4.0},
      {"double 0.1", 0.1, 0.1},
      {"double third", 1.0 / 3.0, 1.0 / 3.0},
      {"negative zero", -0.0, -0.0},
      {"double max", std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
      {"smallest normal", std::numeric_limits<double>::min(), std::numeric_limits<double>::min()},
      {"subnormal", std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min()},
      {"beyond 2^53", 9007199254740993.0, 9007199254740993.0},
      {"float", QVariant::fromValue(0.1f), static_cast<double>(0.1f)},
      {"true", true, true},
      {"false", false, false},
      {"null", null(), null()},
      {"invalid is null", QVariant(), null()},
      {"list", QVariantList{1, 2.5, QStringLiteral("x"), null(), QVariantList{true}, QVariantList()},
       QVariantList{i64(1), 2.5, QStringLiteral("x"), null(), QVariantList{true}, QVariantList()}},
      {"string list", QStringList{QStringLiteral("a"), QStringLiteral("ब")},
       QVariantList{QStringLiteral("a"), QStringLiteral("ब")}},
      {"nested map",
       QVariantMap{{QStringLiteral("inner"), nestedMap}, {QStringLiteral("list"), QVariantList{nestedMap}}},
       QVariantMap{{QStringLiteral("inner"), nestedExpected},
                   {QStringLiteral("list"), QVariantList{nestedExpected}}}},
      {"hash", QVariantHash{{QStringLiteral("k"), 1}}, QVariantMap{{QStringLiteral("k"), i64(1)}}},
  };
}

// Each case is checked against the same expectation twice, so a value has to look the same before
// and after a restart, even where the store changed its type.
TEST_F(BoxStoreTest, EveryValueKindReadsBackExactlyFromMemoryAndFromDisk) {
  Box& box = store.openBox(QStringLiteral("values"));
  const auto cases = roundTrips();
  for (const auto& c : cases) {
    box.put(QString::fromUtf8(c.name), c.input);
    // Compared with the expected value and not the input: put must already hold the converted
    // form, not leave the conversion to the next load.
    EXPECT_TRUE(sameValue(box.get(QString::fromUtf8(c.name)), c.expected)) << c.name << " in memory";
  }
  Box& again = reopened(QStringLiteral("values"));
  for (const auto& c : cases) {
    const QVariant v = again.get(QString::fromUtf8(c.name));
    EXPECT_TRUE(sameValue(v, c.expected)) << c.name << " from disk: " << v.toString().toStdString();
  }
  // -0.0 == 0.0 holds for doubles, so only a look at the sign bit shows that the minus survived
  // the text form.
  const double zero = again.get(QStringLiteral("negative zero")).toDouble();
  EXPECT_TRUE(std::signbit(zero));
}

// A null QString and an empty one compare equal and differ only in isNull(). Both must read back
// as non-null, from memory as well as from the file, so callers see no change after a restart.
TEST_F(BoxStoreTest, EmptyTextInMemoryIsTheEmptyTextOfTheFile) {
  Box& box = store.openBox(QStringLiteral("empty"));
  box.put(QStringLiteral("null text"), QString());
  box.put(QStringLiteral("empty text"), QStringLiteral(""));
  for (const char* key : {"null text", "empty text"}) {
    const QVariant memory = box.get(QString::fromUtf8(key));
    EXPECT_EQ(memory.typeId(), QMetaType::QString) << key;
    EXPECT_FALSE(memory.toString().isNull()) << key;
  }
  Box& again = reopened(QStringLiteral("empty"));
  for (const char* key : {"null text", "empty text"}) {
    EXPECT_FALSE(again.get(QString::fromUtf8(key)).toString().isNull()) << key;
    EXPECT_TRUE(again.get(QString::fromUtf8(key)).toString().isEmpty()) << key;
  }
}

// 4 and 4.0 are equal as numbers, so the test looks at the type after a reload. The stored text
// keeps them apart, as "4" and "4.0".
TEST_F(BoxStoreTest, WholeNumbersStayApartFromReals) {
  Box& box = store.openBox(QStringLiteral("numbers"));
  box.putAll({{QStringLiteral("int"), 4}, {QStringLiteral("real"), 4.0}});
  Box& again = reopened(QStringLiteral("numbers"));
  EXPECT_EQ(again.get(QStringLiteral("int")).typeId(), QMetaType::LongLong);
  EXPECT_EQ(again.get(QStringLiteral("real")).typeId(), QMetaType::Double);
}

// A key holding null counts as present and its null wins over the caller's default. The default,
// or an invalid QVariant without one, is for missing keys.
TEST_F(BoxStoreTest, StoredNullIsNotAMissingKey) {
  Box& box = store.openBox(QStringLiteral("nulls"));
  box.put(QStringLiteral("empty"), null());
  // Run once on the box that was written and once on the reloaded one, so both must follow the
  // same rules.
  const auto check = [](Box& b) {
    EXPECT_TRUE(b.contains(QStringLiteral("empty")));
    const QVariant v = b.get(QStringLiteral("empty"), QStringLiteral("default"));
    // isNull() is also true for an invalid QVariant, so isValid() is needed to tell a stored null
    // from no value.
    EXPECT_TRUE(v.isValid());
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(v.typeId(), QMetaType::Nullptr);

    EXPECT_FALSE(b.contains(QStringLiteral("missing")));
    EXPECT_FALSE(b.get(QStringLiteral("missing")).isValid());
    EXPECT_EQ(b.get(QStringLiteral("missing"), 7).toInt(), 7);
  };
  check(box);
  // This closes `store`, so `box` has to be checked before it.
  check(reopened(QStringLiteral("nulls")));
}

// The order goes by character code, not by number or language: "B" (0x42) comes before "a" (0x61),
// "a10" before "a2" because '1' is less than '2', and the Devanagari key last.
TEST_F(BoxStoreTest, KeysAreAscendingWhateverTheWriteOrder) {
  Box& box = store.openBox(QStringLiteral("order"));
  for (const char* k : {"b", "a10", "a2", "B", "अ", "a"}) box.put(QString::fromUtf8(k), 1);
  const QStringList expected{QStringLiteral("B"),  QStringLiteral("a"), QStringLiteral("a10"),
                             QStringLiteral("a2"), QStringLiteral("b"), QStringLiteral("अ")};
  EXPECT_EQ(box.keys(), expected);
  // A QVariantMap sorts its keys itself, so this also ties the order of keys() to QString's own
  // comparison.
  EXPECT_EQ(box.toMap().keys(), expected);
  EXPECT_EQ(box.size(), 6);
  EXPECT_EQ(reopened(QStringLiteral("order")).keys(), expected);
}

// Three stores take turns on one file: the second reads the edits of the first and clears the box,
// and the third confirms that the clear was written too.
TEST_F(BoxStoreTest, RemoveAndClearReachTheFile) {
  Box& box = store.openBox(QStringLiteral("edits"));
  box.putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
  box.put(QStringLiteral("a"), QStringLiteral("replaced"));
  box.remove(QStringLiteral("b"));
  // Removing an absent key is no error and leaves the other entries alone.
  box.remove(QStringLiteral("never there"));
  Box& again = reopened(QStringLiteral("edits"));
  // The extra parentheses are needed because EXPECT_EQ is a macro and would take the comma inside
  // the braces as the start of another argument.
  EXPECT_EQ(again.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
  EXPECT_EQ(again.get(QStringLiteral("a")).toString(), QStringLiteral("replaced"));
  again.clear();
  EXPECT_EQ(again.size(), 0);
  other->closeAll();
  BoxStore third;
  third.init(dir);
  EXPECT_EQ(third.openBox(QStringLiteral("edits")).size(), 0);
}

TEST_F(BoxStoreTest, ChangedReportsEverySuccessfulWriteOnly) {
  Box& box = store.openBox(QStringLiteral("signals"));
  auto seen = recordChanges(box);
  box.put(QStringLiteral("k"), 1);
  box.putAll({{QStringLiteral("z"), 1}, {QStringLiteral("m"), 2}});
  box.remove(QStringLiteral("k"));
  box.remove(QStringLiteral("missing"));
  EXPECT_THROW(box.put(QStringLiteral("bad"), QByteArray("x")), StoreError);
  box.clear();
  // put reports k, then putAll reports one signal per key in key order, m before z although z was
  // listed first. The first remove reports k, while the missing key and the refused bytes report
  // nothing. clear sends a single signal with an empty key instead of one per entry.
  EXPECT_EQ(*seen, (QStringList{QStringLiteral("k"), QStringLiteral("m"), QStringLiteral("z"),
                                QStringLiteral("k"), QString()}));
}

// The slot runs inside put and calls get on the same box. The new value must therefore be in
// memory before the signal goes out, and reading from a slot must not deadlock.
TEST_F(BoxStoreTest, ChangedSeesTheNewValue) {
  Box& box = store.openBox(QStringLiteral("signals"));
  QVariant seen;
  QObject::connect(&box, &Box::changed, [&](const QString& key) { seen = box.get(key); });
  box.put(QStringLiteral("k"), QStringLiteral("new"));
  EXPECT_EQ(seen.toString(), QStringLiteral("new"));
}

struct Refused {
  const char* name;
  QVariant value;
};

// A refused value must leave no trace in memory, in the signals or in the file, whether it comes
// alone or as part of a batch.
TEST_F(BoxStoreTest, RefusedValuesWriteNothing) {
  QObject object;
  // JSON has no form for NaN or infinity, and bytes, dates and pointers are refused by type. The
  // last two rows show that the check also goes into lists and maps.
  const std::vector<Refused> cases = {
      {"bytes", QByteArray("raw")},
      {"date", QDateTime::currentDateTimeUtc()},
      {"object pointer", QVariant::fromValue(&object)},
      {"NaN", std::numeric_limits<double>::quiet_NaN()},
      {"infinity", -std::numeric_limits<double>::infinity()},
      {"bytes inside a list", QVariantList{1, QByteArray("raw")}},
      {"NaN inside a map", QVariantMap{{QStringLiteral("x"), std::nan("")}}},
  };
  Box& box = store.openBox(QStringLiteral("refused"));
  box.put(QStringLiteral("keep"), 1);
  auto seen = recordChanges(box);
  for (const auto& c : cases) {
    // The target key already holds 1, so a write that changed anything before throwing would show
    // in the checks below.
    EXPECT_THROW(box.put(QStringLiteral("keep"), c.value), StoreError) << c.name;
    // The bad value sits between two good ones. "a" sorts before "b", so a putAll that stored
    // entries while still checking them would leave "a" behind.
    EXPECT_THROW(
        box.putAll({{QStringLiteral("a"), 1}, {QStringLiteral("b"), c.value}, {QStringLiteral("c"), 3}}),
        StoreError)
        << c.name;
  }
  // An empty key is refused even with a good value; changed uses the empty key to report a clear.
  EXPECT_THROW(box.put(QString(), 1), StoreError);
  EXPECT_TRUE(seen->isEmpty());
  EXPECT_EQ(box.keys(), QStringList{QStringLiteral("keep")});
  EXPECT_TRUE(sameValue(box.get(QStringLiteral("keep")), i64(1)));
  EXPECT_EQ(reopened(QStringLiteral("refused")).keys(), QStringList{QStringLiteral("keep")});
}

// The values here are all acceptable, so the failure comes from SQLite during the write and not
// from the check of the values. That makes the rollback do the work.
TEST_F(BoxStoreTest, PutAllFailingInsideTheTransactionLeavesFileAndMemoryAsTheyWere) {
  Box& box = store.openBox(QStringLiteral("atomic"));
  box.putAll({{QStringLiteral("a1"), QStringLiteral("old")}, {QStringLiteral("zz"), 1}});
  {
    // A second connection makes the file itself refuse one key, after the earlier keys of the batch were
    // written.
    kit::sql::Database injector(dbPath());
    // A trigger is part of the schema, so it stays in the file after this connection closes and
    // also acts on the store's own connection. RAISE(ABORT) undoes only the failing statement and
    // leaves the transaction open, so the rows written before it vanish only if the store rolls
    // back.
    injector.execScript(
        QStringLiteral("CREATE TRIGGER refuse_poison BEFORE INSERT ON box_entries WHEN NEW.key = 'poison' "
                       "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;"));
  }
  auto seen = recordChanges(box);
  try {
    // In key order, a1 is replaced and a2 inserted before poison fails, and zz is not reached.
    // Afterwards a1 must read "old" again and a2 must be gone.
    box.putAll({{QStringLiteral("a1"), QStringLiteral("new")},
                {QStringLiteral("a2"), 2},
                {QStringLiteral("poison"), 3},
                {QStringLiteral("zz"), 4}});
    // FAIL() records the failure and returns from the test, so a putAll that wrongly succeeds does
    // not go on to the checks below.
    FAIL() << "the write should have failed";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("injected failure"))) << e.what();
  }
  // A single put has to behave the same way: memory may not take a value that the file refused.
  EXPECT_THROW(box.put(QStringLiteral("poison"), 1), StoreError);
  EXPECT_TRUE(seen->isEmpty());
  EXPECT_EQ(box.keys(), (QStringList{QStringLiteral("a1"), QStringLiteral("zz")}));
  EXPECT_EQ(box.get(QStringLiteral("a1")).toString(), QStringLiteral("old"));

  // The connection is usable again after the rollback.
  box.put(QStringLiteral("a2"), 2);
  Box& again = reopened(QStringLiteral("atomic"));
  // a2 is here because of the single put after the rollback, not the failed batch, and zz still
  // holds 1 and not 4.
  EXPECT_EQ(again.keys(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("zz")}));
  EXPECT_EQ(again.get(QStringLiteral("a1")).toString(), QStringLiteral("old"));
  EXPECT_TRUE(sameValue(again.get(QStringLiteral("zz")), i64(1)));
}

// All boxes share one table and are told apart by its box column, so the same key may exist in
// each. Clearing one box must delete only its own rows.
TEST_F(BoxStoreTest, BoxesInOneFileKeepTheirOwnEntries) {
  Box& settings = store.openBox(QStringLiteral("settings"));
  Box& user = store.openBox(QStringLiteral("user"));
  settings.putAll(
      {{QStringLiteral("shared"), QStringLiteral("settings")}, {QStringLiteral("only_settings"), 1}});
  user.put(QStringLiteral("shared"), QStringLiteral("user"));
  user.clear();
  user.put(QStringLiteral("shared"), QStringLiteral("user again"));
  EXPECT_EQ(settings.keys(), (QStringList{QStringLiteral("only_settings"), QStringLiteral("shared")}));
  EXPECT_EQ(settings.get(QStringLiteral("shared")).toString(), QStringLiteral("settings"));

  Box& settingsAgain = reopened(QStringLiteral("settings"));
  // The second box must come from `other` as well, because reopened() has closed `store`.
  Box& userAgain = other->openBox(QStringLiteral("user"));
  EXPECT_EQ(settingsAgain.get(QStringLiteral("shared")).toString(), QStringLiteral("settings"));
  EXPECT_EQ(userAgain.keys(), QStringList{QStringLiteral("shared")});
  EXPECT_EQ(userAgain.get(QStringLiteral("shared")).toString(), QStringLiteral("user again"));
  // Opening a box that has no rows gives an empty box and not an error.
  EXPECT_EQ(other->openBox(QStringLiteral("never written")).size(), 0);
}

// box() only looks up boxes that are already open, while openBox() opens them and needs an
// initialised store. The test follows one Box through open, closed and open again.
TEST_F(BoxStoreTest, OnlyOpenBoxesCanBeReached) {
  EXPECT_THROW(store.box(QStringLiteral("settings")), StoreError);
  EXPECT_FALSE(store.isBoxOpen(QStringLiteral("settings")));

  Box& opened = store.openBox(QStringLiteral("settings"));
  opened.put(QStringLiteral("k"), 1);
  // The addresses are compared, not the contents: opening a box again must return the same object,
  // so that references and signal connections made earlier keep working.
  EXPECT_EQ(&store.openBox(QStringLiteral("settings")), &opened);
  EXPECT_EQ(&store.box(QStringLiteral("settings")), &opened);
  EXPECT_TRUE(opened.isOpen());
  EXPECT_EQ(opened.name(), QStringLiteral("settings"));

  store.closeAll();
  // After closeAll the store has no folder, so even openBox throws until init is called again.
  EXPECT_TRUE(store.directory().isEmpty());
  EXPECT_FALSE(store.isBoxOpen(QStringLiteral("settings")));
  EXPECT_THROW(store.box(QStringLiteral("settings")), StoreError);
  EXPECT_THROW(store.openBox(QStringLiteral("settings")), StoreError);
  // A reference kept from before stays safe to use: it reads as empty and refuses writes.
  EXPECT_FALSE(opened.isOpen());
  EXPECT_FALSE(opened.contains(QStringLiteral("k")));
  EXPECT_THROW(opened.put(QStringLiteral("k"), 2), StoreError);
  EXPECT_THROW(opened.remove(QStringLiteral("k")), StoreError);
  EXPECT_THROW(opened.clear(), StoreError);

  store.init(dir);
  // The old reference comes back to life with the entries of the file. k reads 1, the value from
  // before the close, so the refused put of 2 left nothing behind.
  EXPECT_EQ(&store.openBox(QStringLiteral("settings")), &opened);
  EXPECT_EQ(opened.get(QStringLiteral("k")).toInt(), 1);
}

// Calling init with another folder closes the boxes of the first one, so a box must be opened
// again and then shows only what the second file holds.
TEST_F(BoxStoreTest, InitElsewhereSwitchesFiles) {
  store.openBox(QStringLiteral("settings")).put(QStringLiteral("where"), QStringLiteral("first"));
  const QString second = lumora::test::freshDir(QStringLiteral("boxes-second"));
  store.init(second);
  EXPECT_EQ(store.directory(), QDir(second).absolutePath());
  EXPECT_FALSE(store.isBoxOpen(QStringLiteral("settings")));
  EXPECT_FALSE(store.openBox(QStringLiteral("settings")).contains(QStringLiteral("where")));
  EXPECT_TRUE(QFile::exists(QDir(second).filePath(BoxStore::fileName())));
}

// An init that throws must leave the earlier folder, its connection and its open boxes as they
// were.
TEST_F(BoxStoreTest, FailedInitKeepsTheOpenStore) {
  Box& box = store.openBox(QStringLiteral("settings"));
  const QString broken = lumora::test::freshDir(QStringLiteral("boxes-broken"));
  QFile garbage(QDir(broken).filePath(BoxStore::fileName()));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  // The file has to hold something: SQLite takes an empty file as a new database, but one that
  // does not start with its header is rejected.
  garbage.write(QByteArray(4096, 'x'));
  garbage.close();

  EXPECT_THROW(store.init(broken), StoreError);
  EXPECT_EQ(store.directory(), QDir(dir).absolutePath());
  // Writing through the earlier reference shows that the connection still works, not just that the
  // folder name was kept.
  box.put(QStringLiteral("still"), true);
  EXPECT_TRUE(store.box(QStringLiteral("settings")).get(QStringLiteral("still")).toBool());
}

// One damaged row must not stop the box from opening or hide its good entries, and loading must
// not delete it.
TEST_F(BoxStoreTest, UnreadableEntryIsSkippedAndKeptOnDisk) {
  store.openBox(QStringLiteral("settings")).put(QStringLiteral("good"), 1);
  store.closeAll();
  {
    // The row is planted by SQL while the store is closed, because put writes valid JSON and the
    // store reads entries when a box is opened.
    kit::sql::Database db(dbPath());
    db.exec(
        QStringLiteral("INSERT INTO box_entries (box, key, value) VALUES ('settings', 'bad', '{not json')"));
  }
  store.init(dir);
  Box& box = store.openBox(QStringLiteral("settings"));
  EXPECT_EQ(box.keys(), QStringList{QStringLiteral("good")});
  store.closeAll();
  kit::sql::Database db(dbPath());
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM box_entries WHERE key = 'bad'"))->toString(),
            QStringLiteral("{not json"));
}

// A text of the size and make of a stored classroom snapshot: JSON with quotes, Devanagari and long runs
// of numbers. `json` gets its stored form: only the quote and the backslash need an escape in it.
QString snapshotSizedText(QByteArray* json) {
  // In this raw string the path holds two backslashes in a row, as JSON inside the text would. The
  // stored form escapes each of them again, which makes four.
  QString text = QStringLiteral(R"({"schoolName":"राजकीय विद्यालय","path":"C:\\Users\\t","points":[)");
  for (int i = 0; text.size() < 400'000; ++i) text += QString::number(100.0 + i * 0.37 / 3.0, 'g', 17) + u',';
  // The loop leaves a comma after its last number, so one more element has to follow before the
  // bracket closes. In the line below, backslashes are replaced before quotes: in the other order,
  // the backslash added before each quote would itself be doubled.
  text += QStringLiteral("1.0]}");
  *json = '"' + text.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"';
  return text;
}

// Each row is used in both directions: `json` must read as `value`, and writing `value` must give
// `json` again, byte for byte.
struct StoredBefore {
  const char* key;
  QByteArray json;  // the value column as the store has always written it
  QVariant value;
};

std::vector<StoredBefore> storedBefore(const QString& bigText, const QByteArray& bigJson) {
  return {
      {"text", R"("नमस्ते \"quoted\" \\ \n tab\t 😀")", QStringLiteral("नमस्ते \"quoted\" \\ \n tab\t 😀")},
      {"controls", R"("a\u0000b\u001f\b\f\r")",
       QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0x1f) + QStringLiteral("\b\f\r")},
      {"empty text", R"("")", QString()},
      {"int", "4", i64(4)},
      {"real", "4.0", 4.0},
      {"width", "1.7999999523162842", static_cast<double>(1.8f)},
      {"big real", "1e+21", 1e21},
      {"wide real", "123456789012345680000.0", 123456789012345680000.0},
      {"subnormal", "5e-324", 5e-324},
      {"negative zero", "-0.0", -0.0},
      {"tenth", "0.1", 0.1},
      {"flag", "true", true},
      {"null", "null", null()},
      {"list", R"([1,2.5,"x",null,[true]])",
       QVariantList{i64(1), 2.5, QStringLiteral("x"), null(), QVariantList{true}}},
      {"map", R"({"a":{},"b":[1],"c":"ब"})",
       QVariantMap{{QStringLiteral("a"), QVariantMap()},
                   {QStringLiteral("b"), QVariantList{i64(1)}},
                   {QStringLiteral("c"), QStringLiteral("ब")}}},
      {"classroom_snapshot_current", bigJson, bigText},
  };
}

// Builds a file of the earlier schema by hand, lets the store upgrade it, and then checks the raw
// rows and a further reopening. Entries from before the upgrade and those written after it must
// have identical text.
TEST_F(BoxStoreTest, FileOfTheFirstSchemaReadsAndTakesWritesInTheSameForm) {
  QByteArray bigJson;
  const QString bigText = snapshotSizedText(&bigJson);
  const auto cases = storedBefore(bigText, bigJson);
  // A subfolder is needed because the fixture's store already has its own file open in `dir`.
  const QString oldDir = QDir(dir).filePath(QStringLiteral("first-schema"));
  ASSERT_TRUE(QDir().mkpath(oldDir));
  const QString oldPath = QDir(oldDir).filePath(BoxStore::fileName());
  {
    // The file exactly as the first schema made it: the values inside the key's b-tree.
    kit::sql::Database db(oldPath);
    // user_version=1 marks the file as the earlier schema; after the store has opened it, the
    // number is expected to be 2.
    db.execScript(
        QStringLiteral("CREATE TABLE box_entries (box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
                       " PRIMARY KEY (box, key)) WITHOUT ROWID; PRAGMA user_version=1;"));
    for (const auto& c : cases) {
      db.exec(QStringLiteral("INSERT INTO box_entries (box, key, value) VALUES ('settings', ?, ?)"),
              {QString::fromUtf8(c.key), QString::fromUtf8(c.json)});
    }
  }

  BoxStore upgraded;
  upgraded.init(oldDir);
  Box& box = upgraded.openBox(QStringLiteral("settings"));
  for (const auto& c : cases) {
    EXPECT_TRUE(sameValue(box.get(QString::fromUtf8(c.key)), c.value)) << c.key << " from the old file";
    // Writing each value under a second key leaves an upgraded row and a newly written one side by
    // side for the comparison below.
    box.put(QStringLiteral("again ") + QString::fromUtf8(c.key), c.value);
  }
  // One text under two keys in one write, as a snapshot save puts it.
  box.putAll({{QStringLiteral("twice a"), bigText}, {QStringLiteral("twice b"), bigText}});
  upgraded.closeAll();

  {
    kit::sql::Database db(oldPath);
    EXPECT_EQ(db.userVersion(), 2);
    for (const auto& c : cases) {
      for (const QString& key :
           {QString::fromUtf8(c.key), QStringLiteral("again ") + QString::fromUtf8(c.key)}) {
        const auto row = db.rows(
            QStringLiteral("SELECT typeof(value), value FROM box_entries WHERE box = 'settings' AND key = ?"),
            {key});
        // An ASSERT and not an EXPECT, because the next lines index row[0] and must not run on an
        // empty result.
        ASSERT_EQ(row.size(), 1u) << key.toStdString();
        // A TEXT column in SQLite does not convert blobs, so a value bound as bytes would stay a
        // blob even if its content looked right.
        EXPECT_EQ(row[0][0].toString(), QStringLiteral("text")) << key.toStdString();
        EXPECT_EQ(row[0][1].toString().toUtf8(), c.json) << key.toStdString() << " is stored as before";
      }
    }
    for (const char* key : {"twice a", "twice b"}) {
      EXPECT_EQ(
          db.scalar(QStringLiteral("SELECT value FROM box_entries WHERE key = ?"), {QString::fromUtf8(key)})
              ->toString()
              .toUtf8(),
          bigJson)
          << key;
    }
  }

  // Opening the file once more, now at version 2, must read every row as before without upgrading
  // it again.
  BoxStore again;
  again.init(oldDir);
  Box& reread = again.openBox(QStringLiteral("settings"));
  for (const auto& c : cases) {
    EXPECT_TRUE(sameValue(reread.get(QString::fromUtf8(c.key)), c.value)) << c.key;
    EXPECT_TRUE(sameValue(reread.get(QStringLiteral("again ") + QString::fromUtf8(c.key)), c.value)) << c.key;
  }
  EXPECT_EQ(reread.get(QStringLiteral("twice b")).toString(), bigText);
}

// Four threads share one Box, each writing its own 20 keys and reading those of the next thread,
// so that puts and gets overlap.
TEST_F(BoxStoreTest, WritersOnSeveralThreadsAllLand) {
  Box& box = store.openBox(QStringLiteral("threads"));
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20;
  std::vector<std::unique_ptr<QThread>> threads;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is copied because the loop changes it while threads start. `box` can be a reference
    // since the threads are joined before the test goes on.
    threads.emplace_back(QThread::create([&box, t] {
      for (int i = 0; i < kPerThread; ++i) {
        box.put(QStringLiteral("t%1_%2").arg(t).arg(i), i);
        (void)box.get(QStringLiteral("t%1_%2").arg((t + 1) % kThreads).arg(i));
      }
    }));
    threads.back()->start();
  }
  // Destroying a QThread that is still running aborts the program, and the counts below mean
  // nothing until all writers are done.
  for (auto& t : threads) t->wait();
  // No two writes share a key, so a lost one shows up as fewer than 4 * 20 = 80 entries.
  EXPECT_EQ(box.size(), kThreads * kPerThread);
  EXPECT_EQ(reopened(QStringLiteral("threads")).size(), kThreads * kPerThread);
}

}  // namespace
