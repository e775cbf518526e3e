/*
 * States the behaviour both database backends must share and runs each test against the embedded
 * one and the REST one. Each test writes through db(), reads back, and compares data or the error
 * code given by failureOf, where an empty code means success. Reads with Source::Server are used
 * where the service's own state matters rather than a local copy. Listener tests collect events in
 * vectors and wait with spinUntil, since events arrive later. The small coroutines at the top are
 * transaction bodies, two of which cause conflicts by writing outside their own transaction.
 */
#include "cloud_fixture.h"

#include "kit/clock.h"

#include <QDateTime>

using namespace cloud;
using lumora::test::await;
using lumora::test::failureOf;
using lumora::test::spinUntil;

namespace {

class FirestoreContract : public lumora::test::CloudTest {};

// Maps are built outside coroutine bodies (GCC 12 miscompiles braced lists with literals there).
Map field(const char* key, Value v) {
  return Map{{QString::fromUtf8(key), std::move(v)}};
}

// The first attempt reads 10, the outside write makes it 100, and the queued 15 is refused at
// commit. The second attempt reads 100, meets no interference and stores 105. The counter is a
// reference to the test's variable, so it counts across attempts.
QCoro::Task<qint64> addFive(Transaction& tx, DocumentReference ref, int& attempts) {
  ++attempts;
  const DocumentSnapshot snap = co_await tx.get(ref);
  const qint64 balance = snap.get(QStringLiteral("balance"))->toInt();
  // Goes through ref and not tx, so it commits at once. It has to come after the transaction's
  // read, or there would be no conflict.
  if (attempts == 1) co_await ref.set(field("balance", 100));  // someone else writes meanwhile
  tx.update(ref, field("balance", balance + 5));
  co_return balance + 5;
}

// Spoils every attempt by changing the document after reading it. Each attempt leaves one lasting
// increment, while the -1 must never be stored.
QCoro::Task<> alwaysConflict(Transaction& tx, DocumentReference ref, int& attempts) {
  ++attempts;
  co_await tx.get(ref);
  co_await ref.update(field("n", FieldValue::increment(1)));
  tx.update(ref, field("n", -1));
}

QCoro::Task<> readOnce(Transaction& tx, DocumentReference ref) {
  co_await tx.get(ref);
}

TEST_P(FirestoreContract, ValuesKeepTypesOrderAndNullApartFromMissing) {
  // The keys are deliberately not in alphabetical order, and 4 stands beside 4.0, so sorting keys
  // or merging number types would be noticed. The byte string has an explicit length because it
  // starts with a zero byte.
  const Map data{{"zeta", 4},
                 {"alpha", 4.0},
                 {"nothing", nullptr},
                 {"text", "नमस्ते"},
                 {"when", Timestamp{1'767'225'600'123'456}},
                 {"raw", QByteArray("\x00\x01\xff", 3)},
                 {"list", Array{1, "two", 3.5}},
                 {"nested", Map{{"b", true}, {"a", Map{}}}}};
  await(db().doc("t/values").set(data));
  // Asked of the service, so under REST the values have to survive encoding and decoding in both
  // directions.
  const DocumentSnapshot snap = await(db().doc("t/values").get(Source::Server));
  ASSERT_TRUE(snap.exists());
  EXPECT_EQ(snap.data(), data);
  EXPECT_EQ(snap.data().keys(),
            (QStringList{"zeta", "alpha", "nothing", "text", "when", "raw", "list", "nested"}));
  EXPECT_EQ(snap.get("zeta")->type(), Value::Type::Integer);
  EXPECT_EQ(snap.get("alpha")->type(), Value::Type::Double);
  // A field holding null is present, while a field never written gives an empty optional.
  EXPECT_TRUE(snap.get("nothing").has_value());
  EXPECT_FALSE(snap.get("missing").has_value());
  // The last three digits are lost if time is carried in milliseconds anywhere on the way.
  EXPECT_EQ(snap.get("when")->toTimestamp()->micros, 1'767'225'600'123'456);
}

TEST_P(FirestoreContract, MergeKeepsOtherFieldsReplaceDropsThem) {
  const DocumentReference ref = db().doc("schools/s1");
  await(ref.set(Map{{"name", "One"}, {"address", Map{{"city", "Agra"}, {"pin", 282001}}}}));
  // Merging goes into nested maps: the city changes and the pin stays. Deleting a field that was
  // never there is accepted and has no effect.
  await(ref.set(Map{{"address", Map{{"city", "Delhi"}}}, {"gone", FieldValue::deleteField()}},
                SetOptions::merged()));
  Map merged = await(ref.get()).data();
  EXPECT_EQ(merged, (Map{{"name", "One"}, {"address", Map{{"city", "Delhi"}, {"pin", 282001}}}}));

  // Without the merge option the whole document is replaced, so name and address disappear.
  await(ref.set(Map{{"code", "S1"}}));
  EXPECT_EQ(await(ref.get()).data(), (Map{{"code", "S1"}}));
}

TEST_P(FirestoreContract, UpdateChangesDottedFieldsAndFailsOnMissingDocument) {
  const DocumentReference ref = db().doc("users/u1");
  // Unlike set, update must not create the document; the read after it confirms that nothing was
  // left behind.
  EXPECT_EQ(failureOf([&] { return ref.update(Map{{"role", "teacher"}}); }), "not-found");
  EXPECT_FALSE(await(ref.get(Source::Server)).exists());

  await(ref.set(Map{{"profile", Map{{"name", "A"}, {"age", 30}}}, {"old", 1}}));
  // The dot makes this a path into the profile map, so age stays 30. A plain "profile" key would
  // replace the whole map.
  await(ref.update(Map{{"profile.name", "B"}, {"old", FieldValue::deleteField()}}));
  EXPECT_EQ(await(ref.get()).data(), (Map{{"profile", Map{{"name", "B"}, {"age", 30}}}}));
}

TEST_P(FirestoreContract, ServerTimestampsResolveToTheCommitTime) {
  // Milliseconds are turned into microseconds and 60 seconds are taken off. The upper bound adds
  // 180 seconds, so the stamp may lie from a minute before the start to two minutes after it.
  const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000 - 60'000'000;
  await(db().doc("logs/a").set(Map{{"at", FieldValue::serverTimestamp()}, {"n", 1}}));
  const std::optional<Value> at = await(db().doc("logs/a").get()).get("at");
  ASSERT_TRUE(at && at->toTimestamp());
  EXPECT_GT(at->toTimestamp()->micros, before);
  EXPECT_LT(at->toTimestamp()->micros, before + 180'000'000);
}

TEST_P(FirestoreContract, IncrementsAndArrayOperationsApplyAtTheService) {
  const DocumentReference ref = db().doc("counters/c");
  await(ref.set(Map{{"n", 1}, {"tags", Array{"a", "b"}}}));
  // 1 + 2 gives 3, and the union adds only "c" because "b" is already there, leaving a, b, c.
  await(ref.update(Map{{"n", FieldValue::increment(2)}, {"tags", FieldValue::arrayUnion({"b", "c"})}}));
  // An increment on a missing field starts from zero, so m becomes 4. Removing "a" leaves b, c.
  await(ref.set(Map{{"m", FieldValue::increment(4)}, {"tags", FieldValue::arrayRemove({"a"})}},
                SetOptions::merged()));
  const DocumentSnapshot snap = await(ref.get());
  EXPECT_EQ(*snap.get("n"), Value(3));
  EXPECT_EQ(*snap.get("m"), Value(4));
  EXPECT_EQ(*snap.get("tags"), Value(Array{"b", "c"}));

  // Adding a fraction turns the stored integer 3 into the double 3.5.
  await(ref.update(Map{{"n", FieldValue::increment(0.5)}}));
  EXPECT_EQ(*await(ref.get()).get("n"), Value(3.5));
}

TEST_P(FirestoreContract, QueriesFilterOrderLimitAndDropDocumentsLackingTheOrderedField) {
  // Documents are written in the order d, a, c, b, e, so a result in id order cannot be mistaken
  // for insertion order.
  const CollectionReference students = db().collection("schools/s1/students");
  await(students.doc("d").set(Map{{"cls", "8"}, {"name", "Dev"}}));
  await(students.doc("a").set(Map{{"cls", "8"}, {"name", "Asha"}}));
  await(students.doc("c").set(Map{{"cls", "9"}, {"name", "Chetan"}}));
  // It still matches filters on cls, but ordering by name has to leave it out.
  await(students.doc("b").set(Map{{"cls", "8"}}));  // no name
  await(students.doc("e").set(Map{{"cls", "8"}, {"name", "Ashok"}}));

  auto ids = [](const QuerySnapshot& s) {
    QStringList out;
    for (const DocumentSnapshot& d : s.docs()) out << d.id();
    return out;
  };
  EXPECT_EQ(ids(await(students.get())), (QStringList{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(ids(await(students.whereEqualTo("cls", "8").orderBy("name").get())),
            (QStringList{"a", "e", "d"}));
  // Descending order applies before the limit: Dev, Ashok, Asha is cut to the first two.
  EXPECT_EQ(ids(await(students.whereEqualTo("cls", "8").orderBy("name", true).limit(2).get())),
            (QStringList{"d", "e"}));
  // A prefix search: U+F8FF sorts after ordinary letters, so the range holds the names starting
  // with "Ash" and stops before "Chetan".
  EXPECT_EQ(
      ids(await(
          students.orderBy("name").startAt({"Ash"}).endAt({QStringLiteral("Ash") + QChar(0xf8ff)}).get())),
      (QStringList{"a", "e"}));
  // The cursor itself is excluded, so the page starts at Ashok and not at Asha.
  EXPECT_EQ(ids(await(students.orderBy("name").startAfter({"Asha"}).limit(2).get())),
            (QStringList{"e", "c"}));
  // Takes the end of the list but keeps ascending order, so Chetan comes before Dev.
  EXPECT_EQ(ids(await(students.orderBy("name").limitToLast(2).get())), (QStringList{"c", "d"}));

  const QuerySnapshot first = await(students.orderBy("name").limit(1).get());
  // A snapshot can be the cursor as well as a plain value; the page after Asha holds Ashok.
  EXPECT_EQ(ids(await(students.orderBy("name").startAfter(first.docs().front()).limit(1).get())),
            (QStringList{"e"}));

  await(db().collection("schools/s2/students").doc("z").set(Map{{"cls", "8"}, {"name", "Zoya"}}));
  // The group spans both schools: a, b, d and e from the first and z from the second. There is no
  // ordering here, so b counts although it has no name.
  EXPECT_EQ(await(db().collectionGroup("students").whereEqualTo("cls", "8").get()).size(), 5);
}

// The parent itself is not part of the result. Paths such as schools/s10/students/b and
// schools/s1x begin with the same text but lie elsewhere, so matching must respect the slash.
TEST_P(FirestoreContract, AGroupWithoutACollectionIdIsEveryDocumentBelowItsParent) {
  const Map one{{"n", 1}};
  for (const char* path :
       {"schools/s1", "schools/s1/students/a", "schools/s1/students/a/marks/m1", "schools/s1/fees/f1",
        "schools/s10/students/b", "schools/s2/students/c", "schools/s1x", "other/s1/students/d"}) {
    await(db().doc(QString::fromLatin1(path)).set(one));
  }
  // A record below a document that was never written counts too.
  await(db().doc("schools/s1/ghost/g/kids/k1").set(one));
  // Sets the spec fields directly: all descendants of a parent, with the collection id left empty.
  const auto below = [this](const QString& path) {
    QuerySpec spec;
    spec.parentPath = path;
    spec.allDescendants = true;  // and no collection id
    return Query(&db(), spec);
  };
  QStringList paths;
  const QuerySnapshot found = await(below("schools/s1").get());
  for (const DocumentSnapshot& d : found.docs()) paths << d.path();
  // Sorted because this test checks which documents are found, not their order.
  paths.sort();
  EXPECT_EQ(paths, (QStringList{"schools/s1/fees/f1", "schools/s1/ghost/g/kids/k1", "schools/s1/students/a",
                                "schools/s1/students/a/marks/m1"}));
  EXPECT_EQ(await(below("schools/s1").whereEqualTo("n", 2).get()).size(), 0);
  EXPECT_TRUE(await(below("schools/none").get()).empty());
}

TEST_P(FirestoreContract, ListenersEmitAtOnceAndOnEveryChange) {
  std::vector<DocumentSnapshot> docEvents;
  std::vector<QuerySnapshot> queryEvents;
  ListenerRegistration docReg =
      db().doc("rooms/r1").snapshots([&](const DocumentSnapshot& s) { docEvents.push_back(s); });
  ListenerRegistration queryReg =
      db().collection("rooms").whereEqualTo("open", true).snapshots([&](const QuerySnapshot& s) {
        queryEvents.push_back(s);
      });
  // Both listeners report at once even though there is nothing to show: a missing document and an
  // empty result.
  ASSERT_TRUE(spinUntil([&] { return docEvents.size() == 1 && queryEvents.size() == 1; }));
  EXPECT_FALSE(docEvents[0].exists());
  EXPECT_TRUE(queryEvents[0].empty());

  await(db().doc("rooms/r1").set(Map{{"open", true}}));
  ASSERT_TRUE(spinUntil([&] { return docEvents.size() == 2 && queryEvents.size() == 2; }));
  EXPECT_TRUE(docEvents[1].exists());
  EXPECT_EQ(queryEvents[1].size(), 1);

  await(db().doc("rooms/other").set(Map{{"open", false}}));  // outside the query, another document
  // Removed before the next change to the same document, so that change must not reach it.
  docReg.remove();
  await(db().doc("rooms/r1").update(Map{{"open", false}}));
  ASSERT_TRUE(spinUntil([&] { return queryEvents.size() == 3; }));
  // Also shows that rooms/other caused no event: an extra one would have been the third and would
  // still contain r1.
  EXPECT_TRUE(queryEvents[2].empty());
  // Lets an event sent to the removed listener by mistake arrive before the count is checked.
  lumora::test::drainEvents();
  EXPECT_EQ(docEvents.size(), 2u);
}

TEST_P(FirestoreContract, ABatchIsAllOrNothing) {
  WriteBatch ok = db().batch();
  ok.set(db().doc("b/one"), Map{{"v", 1}}).set(db().doc("b/two"), Map{{"v", 2}});
  await(ok.commit());

  WriteBatch bad = db().batch();
  // The two valid writes stand before the one that fails, so a batch applied step by step would
  // have created b/three and deleted b/one.
  bad.set(db().doc("b/three"), Map{{"v", 3}})
      .remove(db().doc("b/one"))
      .update(db().doc("b/missing"), Map{{"v", 9}});
  EXPECT_EQ(failureOf([&] { return bad.commit(); }), "not-found");
  EXPECT_FALSE(await(db().doc("b/three").get(Source::Server)).exists());
  EXPECT_TRUE(await(db().doc("b/one").get(Source::Server)).exists());
}

TEST_P(FirestoreContract, AConflictingTransactionRetriesThenSucceeds) {
  const DocumentReference ref = db().doc("accounts/a");
  await(ref.set(Map{{"balance", 10}}));
  int attempts = 0;
  // The value handed back is that of the attempt that committed, 105, not the 15 computed by the
  // first one.
  const qint64 result =
      await(db().runTransaction<qint64>([&](Transaction& tx) { return addFive(tx, ref, attempts); }));
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(result, 105);
  EXPECT_EQ(*await(ref.get()).get("balance"), Value(105));
}

TEST_P(FirestoreContract, ATransactionThatAlwaysConflictsGivesUpAborted) {
  const DocumentReference ref = db().doc("accounts/b");
  await(ref.set(Map{{"n", 0}}));
  int attempts = 0;
  const QString code = failureOf([&] {
    return db().runTransaction(std::function<QCoro::Task<>(Transaction&)>(
        [&](Transaction& tx) { return alwaysConflict(tx, ref, attempts); }));
  });
  EXPECT_EQ(code, "aborted");
  // The client gives up after five attempts. Each added 1 outside the transaction, hence n is 5
  // and not -1.
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(*await(ref.get()).get("n"), Value(5));
}

TEST_P(FirestoreContract, OfflineReadsComeFromTheLocalCopyWhileServerReadsFail) {
  const DocumentReference ref = db().doc("classes/c8");
  await(ref.set(Map{{"name", "Class 8"}}));
  // These two reads make sure the document and the collection have been fetched before the
  // connection goes away.
  await(ref.get());
  await(db().collection("classes").get());

  app->faults().setOffline(true);
  // The default source falls back to the local copy and marks the result as cached. A read that
  // names the server must fail instead.
  const DocumentSnapshot local = await(ref.get());
  EXPECT_TRUE(local.exists());
  EXPECT_TRUE(local.metadata().fromCache);
  EXPECT_EQ(*local.get("name"), Value("Class 8"));
  EXPECT_EQ(await(db().collection("classes").get()).size(), 1);
  EXPECT_EQ(failureOf([&] { return ref.get(Source::Server); }), "unavailable");
  EXPECT_EQ(failureOf([&] { return db().collection("classes").get(Source::Server); }), "unavailable");
  // A transaction does not fall back either, even if it only reads, since it needs the service's
  // current version.
  EXPECT_EQ(failureOf([&] {
              return db().runTransaction(std::function<QCoro::Task<>(Transaction&)>(
                  [ref](Transaction& tx) { return readOnce(tx, ref); }));
            }),
            "unavailable");

  std::vector<DocumentSnapshot> events;
  ListenerRegistration reg = ref.snapshots([&](const DocumentSnapshot& s) { events.push_back(s); });
  ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));
  EXPECT_TRUE(events[0].metadata().fromCache);

  app->faults().setOffline(false);
  // Nothing is written on reconnecting. The second event is due because the same data is now
  // confirmed by the service, so its fromCache flag changes.
  ASSERT_TRUE(spinUntil([&] { return events.size() == 2; }));
  EXPECT_FALSE(events[1].metadata().fromCache);
  EXPECT_EQ(*await(ref.get(Source::Server)).get("name"), Value("Class 8"));
}

TEST_P(FirestoreContract, InjectedFailuresReachTheCallerWithTheirCode) {
  app->faults().failNext(QStringLiteral("permission-denied"), 1,
                         QStringLiteral("Missing or insufficient permissions."));
  EXPECT_EQ(failureOf([&] { return db().doc("x/y").get(); }), "permission-denied");
  // The injected failure was meant for one call, so the second succeeds. The document does not
  // exist, and reading a missing document is no error.
  EXPECT_EQ(failureOf([&] { return db().doc("x/y").get(); }), "");
}

// --- bad input: a clear error and nothing written ---

TEST_P(FirestoreContract, BadPathsAndFieldPathsAreRefused) {
  // Bad paths are refused while the reference is being built, so these lambdas return no task. A
  // collection path needs an odd number of segments and a document path an even number, none of
  // them empty.
  EXPECT_EQ(failureOf([&] { db().collection(""); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { db().collection("a/b"); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { db().doc("a"); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { db().doc("a//b"); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { db().collection("a").where("x..y", Op::Equal, 1); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { return db().doc("a/b").update(Map{{"x..y", 1}}); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { return db().doc("a/b").set(Map{{"", 1}}); }), "invalid-argument");
  // Deleting a field makes sense only in an update or a merge; a full replacement has no old field
  // to remove.
  EXPECT_EQ(failureOf([&] {
              return db().doc("a/b").set(Map{{"x", FieldValue::deleteField()}});
            }),
            "invalid-argument");
  EXPECT_FALSE(await(db().doc("a/b").get(Source::Server)).exists());
}

TEST_P(FirestoreContract, ADocumentOverTheSizeLimitIsRefused) {
  // Each x takes one byte in UTF-8, so the string alone is 10 bytes over 1 MiB.
  const QString big(1024 * 1024 + 10, QLatin1Char('x'));
  EXPECT_EQ(failureOf([&] { return db().doc("big/one").set(Map{{"blob", big}}); }), "invalid-argument");
  EXPECT_FALSE(await(db().doc("big/one").get(Source::Server)).exists());
  // Growing past the limit through a merge is refused too.
  const QString half(600 * 1024, QLatin1Char('y'));
  // One half is 614,400 bytes and fits. Two make 1,228,800, above the 1,048,576 allowed, so the
  // size checked must be that of the resulting document and not of the change alone.
  await(db().doc("big/two").set(Map{{"a", half}}));
  EXPECT_EQ(failureOf([&] { return db().doc("big/two").update(Map{{"b", half}}); }), "invalid-argument");
  EXPECT_FALSE(await(db().doc("big/two").get(Source::Server)).get("b").has_value());
}

// Each test above becomes two, one for each backend, with backendName supplying the suffix that
// tells them apart in the results.
INSTANTIATE_TEST_SUITE_P(Backends, FirestoreContract,
                         ::testing::Values(lumora::test::BackendKind::Embedded,
                                           lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
