/*
 * Makes the SQLite databases behind the cloud client fail on purpose and checks what callers and
 * listeners are told. A Breakage holds SQL to break a database and SQL to mend it, a Step holds
 * one client operation, and outcomeOf turns whatever a step threw into plain data. Tests break a
 * database, run steps, mend it, and only then read the state back, because that reading needs the
 * same tables. CloudFailures runs on both backends and also compares a query of 100 filters with
 * the same filters applied by hand. RestLocalCopyFailures breaks the REST client's local file
 * while its service stays whole.
 */
#include "cloud_fixture.h"

#include "kit/sqlite.h"

#include <QDir>

using namespace cloud;
using lumora::test::settle;
using lumora::test::spinUntil;

namespace {

// What a step ended with: the cloud code and message, "" on success, or the raw text of a
// failure that escaped as something other than a CloudException.
struct Outcome {
  std::string code;
  QString message;
};

// The step is both started and settled inside the try, so a throw while the task is being built is
// caught like one thrown while it runs. A failure of another type gets a code no test expects, so
// the assertion fails and prints the raw text.
Outcome outcomeOf(const std::function<QCoro::Task<>()>& step) {
  try {
    settle(step());
  } catch (const CloudException& e) {
    return {e.code().toStdString(), e.message()};
  } catch (const std::exception& e) {
    return {"not a cloud error", QString::fromUtf8(e.what())};
  }
  return {};
}

// Drops the result so that reads of different types fit the one signature Step::run has. The task
// is taken by value, so the coroutine itself keeps it alive until it finishes.
template <class T>
QCoro::Task<> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

// The shared pointer is a by-value parameter and therefore lives in the coroutine's frame. The
// step that built the batch has already returned when the commit runs on, and a plain local batch
// would be gone by then.
QCoro::Task<> commitBatch(std::shared_ptr<WriteBatch> batch) {
  co_await batch->commit();
}

// The read comes before the write, so the transaction touches the database even before it commits.
// The reference and fields are copied into the coroutine, while tx must outlive it.
QCoro::Task<> readThenWrite(Transaction& tx, DocumentReference ref, Map fields) {
  co_await tx.get(ref);
  tx.update(ref, fields);
}

// A way for a database to fail, made from a second connection and undone after the step.
struct Breakage {
  const char* name;
  const char* apply;
  const char* undo;
  const char* cause;  // what the caller's message must mention
  bool readsFail;     // otherwise only writes fail
};

// Renaming keeps the rows, so the undo brings back exactly the same documents. The cause is
// SQLite's own wording for a statement that names an absent table.
const Breakage kTableGone{"the documents table is gone", "ALTER TABLE documents RENAME TO documents_gone;",
                          "ALTER TABLE documents_gone RENAME TO documents;", "no such table", true};
// RAISE(ABORT) makes the firing statement fail with the given text, which is why the cause repeats
// that text. Reads fire no triggers, so they must go on working. The second trigger catches
// removals, which need not insert any index row.
const Breakage kDiskFull{
    "the disk refuses writes",
    "CREATE TRIGGER full_insert BEFORE INSERT ON field_index BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
    "CREATE TRIGGER full_delete BEFORE DELETE ON documents BEGIN SELECT RAISE(ABORT, 'disk is full'); END;",
    "DROP TRIGGER full_insert; DROP TRIGGER full_delete;", "disk is full", false};

// The writes flag decides the expectation under a breakage that leaves reads alone: a writing step
// must fail there and a reading one must succeed.
struct Step {
  const char* name;
  bool writes;
  std::function<QCoro::Task<>(Firestore&)> run;
};

// The steps share the documents made by seed(): t/a is read and changed, t/b is deleted, and t/new
// does not exist yet. They can run one after another without seeding again because each writing
// step is expected to fail and leave them untouched.
std::vector<Step> steps() {
  return {
      {"get", false, [](Firestore& db) { return discard(db.doc("t/a").get()); }},
      {"get from the service", false,
       [](Firestore& db) { return discard(db.doc("t/a").get(Source::Server)); }},
      {"query", false,
       [](Firestore& db) { return discard(db.collection("t").whereEqualTo("n", 1).orderBy("n").get()); }},
      {"set", true,
       [](Firestore& db) {
         return db.doc("t/new").set(Map{{"n", 1}});
       }},
      {"merge", true,
       [](Firestore& db) {
         return db.doc("t/a").set(Map{{"m", 1}}, SetOptions::merged());
       }},
      {"update", true,
       [](Firestore& db) {
         return db.doc("t/a").update(Map{{"n", 2}});
       }},
      {"delete", true, [](Firestore& db) { return db.doc("t/b").remove(); }},
      {"batch", true,
       [](Firestore& db) {
         auto batch = std::make_shared<WriteBatch>(db.batch());
         // The set of a new document comes before the update, so a batch applied halfway would
         // leave t/new behind and show up in the state comparison.
         batch->set(db.doc("t/new"), Map{{"n", 1}}).update(db.doc("t/a"), Map{{"n", 3}});
         return commitBatch(batch);
       }},
      {"transaction", true,
       [](Firestore& db) {
         const DocumentReference ref = db.doc("t/a");
         const Map fields{{"n", 4}};
         return db.runTransaction(std::function<QCoro::Task<>(Transaction&)>(
             [ref, fields](Transaction& tx) { return readThenWrite(tx, ref, fields); }));
       }},
  };
}

class CloudFailures : public lumora::test::CloudTest {
 protected:
  // The database that answers for the service: the embedded file, or the fake service's own.
  kit::sql::Database& serviceDatabase() {
    // The fake service keeps its documents in a ":memory:" database, which no other connection can
    // see, so its own connection has to be used.
    if (m_server) return m_server->store().database();
    if (!m_second) {
      // The embedded backend works on a file, so a second connection can change the schema under
      // it. It is opened on first use and kept for the rest of the test.
      m_second = std::make_unique<kit::sql::Database>(QDir(m_folder).filePath(QStringLiteral("cloud.db")));
    }
    return *m_second;
  }

  // The service's documents in a comparable form.
  std::vector<std::pair<QString, Map>> serviceState() {
    std::vector<std::pair<QString, Map>> out;
    // Source::Server asks the service itself, so a stale local copy cannot hide a write that went
    // through. Only paths and fields are compared, not times.
    const QuerySnapshot all = settle(db().collection("t").get(Source::Server));
    for (const DocumentSnapshot& d : all.docs()) out.emplace_back(d.path(), d.data());
    return out;
  }

  void seed() {
    settle(db().doc("t/a").set(Map{{"n", 1}}));
    settle(db().doc("t/b").set(Map{{"n", 1}}));
  }

  // Stays null until serviceDatabase() first needs it, and for the whole test when there is a fake
  // service.
  std::unique_ptr<kit::sql::Database> m_second;
};

// Runs nine steps under each of two breakages. With the table gone all nine must fail; with the
// disk full the three reads must succeed and the six writes must fail.
TEST_P(CloudFailures, EveryFailureOfTheServicesDatabaseReachesTheCallerAsACloudErrorAndWritesNothing) {
  seed();
  const auto before = serviceState();
  for (const Breakage& breakage : {kTableGone, kDiskFull}) {
    for (const Step& step : steps()) {
      SCOPED_TRACE(std::string(breakage.name) + " / " + step.name);
      // The breakage is applied and undone around each single step. Since outcomeOf returns cloud
      // and standard exceptions as data, such a failure cannot skip the undo.
      serviceDatabase().execScript(QString::fromUtf8(breakage.apply));
      const Outcome out = outcomeOf([&] { return step.run(db()); });
      serviceDatabase().execScript(QString::fromUtf8(breakage.undo));
      if (breakage.readsFail || step.writes) {
        EXPECT_EQ(out.code, "internal") << out.message.toStdString();
        // The database's own words must survive the trip to the caller, under REST also through
        // the service's error answer.
        EXPECT_TRUE(out.message.contains(QLatin1String(breakage.cause))) << out.message.toStdString();
      } else {
        EXPECT_EQ(out.code, "") << out.message.toStdString();
      }
      // Checked after each step rather than once at the end, so a stray write is reported under
      // the trace of the step that made it.
      EXPECT_EQ(serviceState(), before);
    }
  }
}

// Follows two listeners through failure, recovery, failure and recovery, so each ends with two
// errors and two events. A third listener, started before the damage, must still receive its next
// change.
TEST_P(CloudFailures, AListenerWhoseFirstRefreshFailsGetsOneErrorAndTheNextChange) {
  std::vector<DocumentSnapshot> steady;  // a listener that was working before the failure
  // t/other does not exist yet, so the first event reports a missing document.
  ListenerRegistration steadyReg =
      db().doc("t/other").snapshots([&](const DocumentSnapshot& s) { steady.push_back(s); });
  ASSERT_TRUE(spinUntil([&] { return steady.size() == 1; }));

  serviceDatabase().execScript(QString::fromUtf8(kTableGone.apply));
  std::vector<QuerySnapshot> queryEvents;
  std::vector<DocumentSnapshot> docEvents;
  // These vectors are declared before the registrations whose callbacks write to them, so they are
  // destroyed after them.
  std::vector<CloudException> queryErrors, docErrors;
  ListenerRegistration queryReg = db().collection("t").whereEqualTo("n", 1).snapshots(
      [&](const QuerySnapshot& s) { queryEvents.push_back(s); },
      [&](const CloudException& e) { queryErrors.push_back(e); });
  ListenerRegistration docReg =
      db().doc("t/a").snapshots([&](const DocumentSnapshot& s) { docEvents.push_back(s); },
                                [&](const CloudException& e) { docErrors.push_back(e); });
  ASSERT_TRUE(spinUntil([&] { return queryErrors.size() == 1 && docErrors.size() == 1; }));
  // Gives a repeated error the chance to arrive. Without it the counts below would only restate
  // the condition that ended the wait.
  lumora::test::drainEvents();
  serviceDatabase().execScript(QString::fromUtf8(kTableGone.undo));
  EXPECT_EQ(queryErrors.size(), 1u);
  EXPECT_EQ(docErrors.size(), 1u);
  EXPECT_EQ(queryErrors[0].code(), "internal");
  EXPECT_TRUE(docErrors[0].message().contains(QLatin1String("no such table")));
  EXPECT_TRUE(queryEvents.empty());
  EXPECT_TRUE(docEvents.empty());

  // This one write matches the query and is the watched document, so both failed listeners should
  // get their first event from it.
  settle(db().doc("t/a").set(Map{{"n", 1}}));
  ASSERT_TRUE(spinUntil([&] { return queryEvents.size() == 1 && docEvents.size() == 1; }));
  EXPECT_EQ(queryEvents[0].size(), 1);
  EXPECT_TRUE(docEvents[0].exists());
  settle(db().doc("t/other").set(Map{{"n", 2}}));
  ASSERT_TRUE(spinUntil([&] { return steady.size() == 2; }));
  // If the failure or the write to t/a had sent this listener an extra event, the second one would
  // still show a missing document.
  EXPECT_TRUE(steady[1].exists());

  // A later failure is told again, and the good read after it is shown even though unchanged.
  serviceDatabase().execScript(QString::fromUtf8(kTableGone.apply));
  // Makes the listeners read again without a write, which could not succeed while the table is
  // away.
  db()._refreshAll();
  ASSERT_TRUE(spinUntil([&] { return queryErrors.size() == 2 && docErrors.size() == 2; }));
  serviceDatabase().execScript(QString::fromUtf8(kTableGone.undo));
  db()._refreshAll();
  ASSERT_TRUE(spinUntil([&] { return queryEvents.size() == 2 && docEvents.size() == 2; }));
  EXPECT_EQ(queryEvents[1].size(), 1);
}

// 100 equality filters: more than SQLite joins in one statement.
TEST_P(CloudFailures, AQueryWithAHundredEqualityFiltersEqualsTheSameFiltersAppliedInMemory) {
  constexpr int kFilters = 100;
  // Builds a document with f0 = 0 up to f99 = 99 and a rank. The field numbered differAt gets -1,
  // a value no filter asks for; a differAt of -1 equals no index, so that document matches every
  // filter.
  auto wide = [](int rank, int differAt) {
    Map m{{"rank", rank}};
    for (int i = 0; i < kFilters; ++i)
      m.insert(QStringLiteral("f%1").arg(i), i == differAt ? Value(-1) : Value(i));
    return m;
  };
  // Matching documents, and documents that differ in one field only, among the filters the
  // database checks or among those checked in memory.
  const std::vector<int> differAt{-1, 3, -1, 15, 16, 62, -1, 63, 99, -1, -1, 0, -1};
  WriteBatch batch = db().batch();
  // Ids are padded to two digits so that d02 sorts before d10. The rank falls as the id grows,
  // from 100 for d00 to 88 for d12, so ordering by rank reverses the order by id.
  for (int d = 0; d < static_cast<int>(differAt.size()); ++d)
    batch.set(db().doc(QStringLiteral("wide/d%1").arg(d, 2, 10, QLatin1Char('0'))),
              wide(100 - d, differAt[d]));
  // Its rank of 0 would put it first in the ascending query if missing fields were wrongly taken
  // as matching.
  batch.set(db().doc("wide/short"), Map{{"rank", 0}, {"f0", 0}});  // lacks the other fields
  settle(batch.commit());

  Query filtered = db().collection("wide");
  for (int i = 0; i < kFilters; ++i) filtered = filtered.whereEqualTo(QStringLiteral("f%1").arg(i), i);
  // Computes the expected answer from a query without filters. The limit counts matches only, and
  // the order is that of the snapshot.
  auto inMemory = [&](const Query& all, std::optional<int> limit) {
    QStringList ids;
    const QuerySnapshot snap = settle(all.get());
    for (const DocumentSnapshot& d : snap.docs()) {
      bool match = true;
      // A missing field gives an empty optional, which never equals a value, so such a document
      // does not match.
      for (int i = 0; i < kFilters && match; ++i) match = d.get(QStringLiteral("f%1").arg(i)) == Value(i);
      if (match && (!limit || ids.size() < *limit)) ids << d.id();
    }
    return ids;
  };
  auto idsOf = [](const QuerySnapshot& s) {
    QStringList ids;
    for (const DocumentSnapshot& d : s.docs()) ids << d.id();
    return ids;
  };

  const QStringList matching = inMemory(db().collection("wide"), std::nullopt);
  // The six entries of -1 above are d00, d02, d06, d09, d10 and d12. The fixed count keeps the
  // comparisons below from passing on two empty lists.
  ASSERT_EQ(matching.size(), 6);
  EXPECT_EQ(idsOf(settle(filtered.get())), matching);
  // The limit has to apply after all filters. The right answer is d12, d10, d09, d06; if it were
  // applied before the f99 filter, d08 with rank 92 would take a place and one id would be lost.
  EXPECT_EQ(idsOf(settle(filtered.orderBy("rank").limit(4).get())),
            inMemory(db().collection("wide").orderBy("rank"), 4));
  EXPECT_EQ(idsOf(settle(filtered.orderBy("rank", true).get())),
            inMemory(db().collection("wide").orderBy("rank", true), std::nullopt));

  std::vector<QuerySnapshot> events;
  ListenerRegistration reg = filtered.snapshots([&](const QuerySnapshot& s) { events.push_back(s); });
  ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));
  EXPECT_EQ(idsOf(events[0]), matching);
  // d03 differed in f15 only. Its rank stays 100 - 3 = 97, so the sole change is that it now
  // passes, raising the count from 6 to 7.
  settle(db().doc("wide/d03").set(wide(97, -1)));  // now matches
  ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
  EXPECT_EQ(events[1].size(), 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, CloudFailures,
                         ::testing::Values(lumora::test::BackendKind::Embedded,
                                           lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

// --- the REST client's own local copy ---

class RestLocalCopyFailures : public lumora::test::CloudTest {
 protected:
  // A connection of the test's own to the client's file, so the copy can be broken without
  // touching the service's in-memory database.
  kit::sql::Database& localCopy() {
    if (!m_local)
      m_local = std::make_unique<kit::sql::Database>(QDir(m_folder).filePath(QStringLiteral("local.db")));
    return *m_local;
  }
  std::unique_ptr<kit::sql::Database> m_local;
};

// Separates three cases: a read that needs the broken copy fails, a write the service accepted
// succeeds, and an offline write that can neither be sent nor stored fails.
TEST_P(RestLocalCopyFailures, ReadsFailAsCloudErrorsWritesTheServiceTookStandAndUnqueuableWritesFail) {
  settle(db().doc("t/a").set(Map{{"n", 1}}));
  localCopy().execScript(QString::fromUtf8(kTableGone.apply));

  Outcome read = outcomeOf([&] { return discard(db().doc("t/a").get()); });
  EXPECT_EQ(read.code, "internal") << read.message.toStdString();
  EXPECT_TRUE(read.message.contains(QLatin1String("no such table")));
  EXPECT_EQ(outcomeOf([&] { return discard(db().collection("t").get()); }).code, "internal");

  // The service took these: a local copy that cannot follow must not report them as refused.
  EXPECT_EQ(outcomeOf([&] { return db().doc("t/a").update(Map{{"n", FieldValue::increment(1)}}); }).code, "");
  EXPECT_EQ(outcomeOf([&] { return db().doc("t/c").set(Map{{"n", 7}}); }).code, "");
  EXPECT_EQ(outcomeOf([&] { return db().doc("t/c").remove(); }).code, "");
  // Read straight from the service's store. The value went from 1 to 2, so the increment was
  // applied exactly once; a write sent again after the local failure would give 3.
  EXPECT_EQ(m_server->store().get("t/a")->fields.value("n"), Value(2));
  EXPECT_FALSE(m_server->store().get("t/c"));

  // Offline, a write that cannot be queued fails at once and is never sent.
  app->faults().setOffline(true);
  const Outcome queued = outcomeOf([&] { return db().doc("t/d").set(Map{{"n", 1}}); });
  EXPECT_EQ(queued.code, "internal") << queued.message.toStdString();
  // The copy is mended before the connection returns, so a write still waiting somewhere would
  // have every chance to go out.
  localCopy().execScript(QString::fromUtf8(kTableGone.undo));
  app->faults().setOffline(false);
  // A later write that completes shows the client is sending again, which gives meaning to the
  // absence of t/d.
  settle(db().doc("t/e").set(Map{{"n", 1}}));
  EXPECT_FALSE(m_server->store().get("t/d"));
  // The default read works again and shows the service's value, although the copy could not follow
  // the increment when it was made.
  EXPECT_EQ(*settle(db().doc("t/a").get()).get("n"), Value(2));
}

// REST only, because the test uses m_server and the local file, and both belong to that backend.
INSTANTIATE_TEST_SUITE_P(Only, RestLocalCopyFailures, ::testing::Values(lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
