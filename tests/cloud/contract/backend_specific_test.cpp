/*
 * Tests behaviour that belongs to one of the two cloud backends, in two suites that are each run
 * with a single backend kind. The embedded suite works in one process and looks behind the client
 * through identityAdmin() and serverStore(). The REST suite talks to the fake in m_server, makes
 * it give bad answers, and compares what the client shows with what the fake has stored. Both use
 * faults() to cut the client off. Restart tests destroy app and call makeApp() on the same folder,
 * so whatever is still there afterwards came from disk.
 */
#include "cloud_fixture.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/embedded/server_store.h"
#include "cloud/rest/rest_document_backend.h"
#include "kit/clock.h"
#include "kit/sqlite.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace cloud;
using lumora::test::failureOf;
using lumora::test::await;
using lumora::test::spinUntil;

namespace {

// --- embedded ---

class EmbeddedBackend : public lumora::test::CloudTest {};

TEST_P(EmbeddedBackend, FirstStartCreatesTheFirstAdministratorWithAPrivatePasswordFile) {
  // The fixture has already started an app in its own folder, so a first start is watched with a
  // second app in an empty one.
  CloudOptions o = options();
  o.dataFolder = lumora::test::freshDir(QStringLiteral("first-start"));
  o.masterSuperAdminEmails = {QStringLiteral("boss@lumora.local"), QStringLiteral("other@lumora.local")};
  auto fresh = std::make_unique<CloudApp>(o);
  QFile file(fresh->firstAdminPasswordFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            0);
  const QString text = QString::fromUtf8(file.readAll());
  // The first section keeps everything after "password: " and the second cuts that at the line
  // end: from "password: Ab3\nmore" they leave "Ab3\nmore" and then "Ab3".
  const QString password = text.section(QStringLiteral("password: "), 1).section(QLatin1Char('\n'), 0, 0);
  ASSERT_EQ(password.size(), 16);
  EXPECT_EQ(await(fresh->auth().signInWithEmailAndPassword("boss@lumora.local", password)).email,
            "boss@lumora.local");
  // The other master address is held: nobody signs up with it and becomes a super administrator.
  EXPECT_EQ(fresh->identityAdmin()->accountCount(), 2);
  EXPECT_THROW(await(fresh->auth().createUserWithEmailAndPassword("other@lumora.local", "secret12")),
               std::exception);

  // The password is stored only as a salted hash.
  const QByteArray db = [&] {
    QFile f(fresh->dataFolder() + QStringLiteral("/cloud.db"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  EXPECT_FALSE(db.contains(password.toUtf8()));

  // A second start with accounts present creates nothing.
  file.close();
  // With the file gone, finding it after the next start could only mean that a new one was
  // written.
  QFile::remove(fresh->firstAdminPasswordFile());
  // The old app is let go first. In the assignment below, make_unique runs before the old pointer
  // is replaced, so without this line two apps would have the same folder open.
  fresh.reset();
  fresh = std::make_unique<CloudApp>(o);
  EXPECT_FALSE(QFile::exists(fresh->firstAdminPasswordFile()));
  EXPECT_EQ(fresh->identityAdmin()->accountCount(), 2);
}

TEST_P(EmbeddedBackend, IdTokensExpireAndAreRefreshed) {
  // Set before the account is made, so that the token is issued and later checked against the same
  // clock, and two hours pass without waiting.
  kit::ScopedFakeClock clock;
  await(app->auth().createUserWithEmailAndPassword("t@school.in", "secret12"));
  const QString first = await(app->auth().idToken());
  ASSERT_TRUE(app->identityAdmin()->verifyIdToken(first));
  EXPECT_EQ(await(app->auth().idToken()), first);

  // Two hours is past the token's life. The old token stops verifying, and idToken() gives out a
  // new one for the same user instead of repeating the one it gave twice before.
  clock.clock.advance(std::chrono::hours(2));
  EXPECT_FALSE(app->identityAdmin()->verifyIdToken(first));
  const QString second = await(app->auth().idToken());
  EXPECT_NE(second, first);
  EXPECT_EQ(app->identityAdmin()->verifyIdToken(second)->uid, app->auth().currentUser()->uid);

  // A token with a changed signature is refused.
  QString forged = second;
  // An A becomes B and anything else becomes A, so the text is sure to change. A fixed letter
  // would sometimes match the one already there and leave a valid token.
  forged[forged.size() - 2] =
      forged[forged.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_FALSE(app->identityAdmin()->verifyIdToken(forged));
}

TEST_P(EmbeddedBackend, CallableHandlersSeeTheCallersIdentityAndClaims) {
  const QString uid = await(app->identityAdmin()->createAccount("principal@school.in", "secret12"));
  // The claims are set before the sign-in, so the session starts with them.
  app->identityAdmin()->setCustomClaims(uid, Map{{"role", "principal"}});
  await(app->auth().signInWithEmailAndPassword("principal@school.in", "secret12"));
  app->functions().registerHandler("whoAmI", [](const CallContext& c, const Value&) -> QCoro::Task<Map> {
    Map out;
    out.insert(QStringLiteral("uid"), c.uid.value_or(QString()));
    out.insert(QStringLiteral("role"), c.claims.value(QStringLiteral("role")));
    co_return out;
  });
  // The argument is an empty map, so the uid and role in the answer can only have reached the
  // handler through its CallContext.
  const Map answer = await(app->functions().call("whoAmI", Value(Map{})));
  EXPECT_EQ(answer.value("uid"), Value(uid));
  EXPECT_EQ(answer.value("role"), Value("principal"));
}

TEST_P(EmbeddedBackend, AccountsMadeTogetherAreHashedOnWorkersReportProgressAndSignIn) {
  EmbeddedIdentity& identity = *app->identityAdmin();
  await(identity.createAccount("taken@school.in", "secret12"));
  const int before = identity.accountCount();
  std::vector<EmbeddedIdentity::NewAccount> asked;
  for (int i = 0; i < 12; ++i) asked.push_back({QString("u%1@school.in").arg(i), QString("pass-%1").arg(i), "U"});
  // Twelve new addresses are followed by two that must fail: index 12 was registered above, and
  // index 13 repeats the address of index 3.
  asked.push_back({"taken@school.in", "secret99", "T"});
  asked.push_back({"u3@school.in", "other-3", "again"});
  std::vector<std::pair<int, int>> heard;
  // The listener writes to a local vector by reference, so it is replaced by an empty one as soon
  // as the accounts are made.
  identity.setBulkProgressListener([&heard](int done, int total) { heard.emplace_back(done, total); });
  const std::vector<std::optional<QString>> uids = await(identity.createAccounts(asked));
  identity.setBulkProgressListener({});
  // Each request has its own place in the result, refused ones included, so callers can match uids
  // to requests by index.
  ASSERT_EQ(uids.size(), asked.size());
  EXPECT_FALSE(uids[12]) << "an address in use before";
  EXPECT_FALSE(uids[13]) << "an address asked twice is made once";
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(uids[i]) << i;
    EXPECT_EQ(identity.findByEmail(QString("u%1@school.in").arg(i))->uid, *uids[i]);
  }
  ASSERT_FALSE(heard.empty());
  // The total is 12 and not the 14 asked for: the two refused addresses are not counted as work.
  EXPECT_EQ(heard.back(), std::make_pair(12, 12));
  // Pairs compare by their first number, then their second, so sorted means progress never went
  // back: (3, 12) followed by (2, 12) would fail.
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  await(app->auth().signInWithEmailAndPassword("u7@school.in", "pass-7"));
  EXPECT_EQ(app->auth().currentUser()->uid, *uids[7]) << "each account keeps its own password";
  EXPECT_EQ(identity.accountCount(), before + 12);
}

TEST_P(EmbeddedBackend, OfflineWritesFailAsTheServiceDoesAndWriteNothing) {
  // The embedded store is the service itself: there is no separate local copy to hold a write.
  const DocumentReference ref = db().doc("classes/c8");
  await(ref.set(Map{{"name", "Class 8"}}));
  app->faults().setOffline(true);
  EXPECT_EQ(failureOf([&] { return ref.set(Map{{"name", "x"}}); }), "unavailable");
  // The client is still offline here, yet the read answers: the fault turns the write away but not
  // this read.
  EXPECT_EQ(*await(ref.get()).get("name"), Value("Class 8"));
}

TEST_P(EmbeddedBackend, PasswordResetSaysClearlyThatNoMailCanBeSentAndChangesNothing) {
  await(app->auth().createUserWithEmailAndPassword("teacher@school.in", "secret12"));
  app->auth().signOut();
  try {
    await(app->auth().sendPasswordResetEmail("teacher@school.in"));
    ADD_FAILURE() << "reported as sent";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "operation-not-allowed");
    EXPECT_TRUE(e.message().contains("administrator")) << e.message().toStdString();
  }
  // The old password still signs in, which shows that the refused reset left the account as it
  // was.
  EXPECT_EQ(await(app->auth().signInWithEmailAndPassword("teacher@school.in", "secret12")).email,
            "teacher@school.in");
}

// The server's own records: by area and owner in the order they were made, a replaced record keeps its
// place, and they outlive a restart; no document read sees them.
TEST_P(EmbeddedBackend, TheServerStoreKeepsItsRecordsOutOfTheDocuments) {
  ServerStore* store = app->serverStore();
  ASSERT_NE(store, nullptr);
  const QString first = store->add("outbox", "s1", Map{{"title", "A"}});
  const QString second = store->add("outbox", "s1", Map{{"title", "B"}, {"count", qint64(2)}});
  store->add("outbox", "s2", Map{{"title", "C"}});
  // put() takes the area, the record's id, its owner and the data, whereas add() makes the id
  // itself and returns it.
  store->put("tokens", "u1", "u1", Map{{"token", "t-1"}});
  store->put("outbox", first, "s1", Map{{"title", "A2"}});

  // The store is asked for anew on each call because this also runs after the restart, when the
  // pointer in store belongs to an app that is gone.
  const auto titles = [&](const QString& owner) {
    QStringList out;
    for (const ServerStore::Record& r : app->serverStore()->list("outbox", owner)) out << r.data.value("title").toString();
    return out;
  };
  EXPECT_EQ(titles("s1"), (QStringList{"A2", "B"}));
  EXPECT_EQ(titles("s2"), QStringList{"C"});
  EXPECT_EQ(store->get("outbox", second)->data.value("count"), Value(qint64(2)));
  // An id counts only within its area: the outbox record's id finds nothing among the tokens.
  EXPECT_FALSE(store->get("tokens", first));
  EXPECT_TRUE(await(app->serverFirestore().collectionGroup("outbox").get()).empty());

  app.reset();
  app = makeApp();
  EXPECT_EQ(titles("s1"), (QStringList{"A2", "B"}));
  // remove() tells whether there was a record to delete, so the second call returns false instead
  // of failing.
  EXPECT_TRUE(app->serverStore()->remove("tokens", "u1"));
  EXPECT_FALSE(app->serverStore()->remove("tokens", "u1"));
  EXPECT_FALSE(app->serverStore()->get("tokens", "u1"));
}

// With this kind SetUp() makes no fake server, so m_server is null throughout the suite.
INSTANTIATE_TEST_SUITE_P(Only, EmbeddedBackend, ::testing::Values(lumora::test::BackendKind::Embedded),
                         lumora::test::backendName);

// --- REST ---

class RestBackend : public lumora::test::CloudTest {};

TEST_P(RestBackend, AnAnswerThatIsNotJsonIsAClearErrorAndChangesNothing) {
  await(db().doc("n/a").set(Map{{"v", 1}}));
  // The status is 200, so nothing but the body shows that the answer did not come from the
  // service.
  m_server->answerNextWith(HttpResponse{200, "text/html", "<html>proxy login</html>", {}, false});
  try {
    await(db().doc("n/a").get(Source::Server));
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "internal");
    EXPECT_TRUE(e.message().contains("not JSON")) << e.message().toStdString();
  }
  // The local copy is read to show that the bad answer did not replace the stored value.
  EXPECT_EQ(*await(db().doc("n/a").get(Source::Cache)).get("v"), Value(1));
}

TEST_P(RestBackend, ANonJsonAnswerToAPostIsAClearErrorAndWritesNothing) {
  await(db().doc("n/p").set(Map{{"v", 1}}));
  struct Case {
    const char* what;
    int status;
    std::function<QCoro::Task<>()> call;
  };
  const std::vector<Case> cases = {
      {"commit, 200 page", 200,
       [&] {
         return db().doc("n/p").set(Map{{"v", 2}});
       }},
      {"commit, 502 page", 502,
       [&] {
         return db().doc("n/q").set(Map{{"v", 2}});
       }},
      {"query, 200 page", 200,
       [&]() -> QCoro::Task<> {
         // get() yields a snapshot, so a small coroutine awaits it and drops the result to fit
         // Task<>. The query is a parameter because parameters live in the coroutine's frame,
         // while a capture would go with the temporary lambda if the coroutine resumed later.
         return [](Query q) -> QCoro::Task<> { co_await q.get(); }(db().collection("n"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_server->answerNextWith(HttpResponse{c.status, "text/html", "<html>proxy login</html>", {}, false});
    try {
      await(c.call());
      ADD_FAILURE() << "no failure";
    } catch (const CloudException& e) {
      EXPECT_EQ(e.code(), "internal");
      EXPECT_TRUE(e.message().contains("not JSON")) << e.message().toStdString();
      // The code is "internal" for both the 200 and the 502 page; the status is kept beside it so
      // that the two can be told apart.
      EXPECT_EQ(e.httpStatus(), c.status);
    }
    // Checked after every case, on both sides: v stays 1 though a case tried to write 2, and n/q
    // is never made.
    EXPECT_EQ(*await(db().doc("n/p").get(Source::Cache)).get("v"), Value(1));
    EXPECT_FALSE(await(db().doc("n/q").get(Source::Cache)).exists());
    EXPECT_EQ(m_server->store().get("n/p")->fields.value("v"), Value(1));
    EXPECT_FALSE(m_server->store().get("n/q"));
  }
  // Nothing was queued to be sent later either.
  lumora::test::drainEvents();
  EXPECT_FALSE(m_server->store().get("n/q"));
}

TEST_P(RestBackend, OfflineWritesShowAtOnceAndReachTheServiceInOrderWhenItReturns) {
  const DocumentReference ref = db().doc("classes/c8");
  await(ref.set(Map{{"name", "Class 8"}, {"count", 1}}));
  std::vector<DocumentSnapshot> events;
  ListenerRegistration reg = ref.snapshots([&](const DocumentSnapshot& s) { events.push_back(s); });
  // The first event is awaited before the connection is cut, so the later events come from the
  // offline writes.
  ASSERT_TRUE(spinUntil([&] { return events.size() == 1; }));

  app->faults().setOffline(true);
  // These are started and not awaited, because a queued write's task finishes only once the
  // service has answered, which cannot happen while offline.
  auto first = lumora::test::start(
      ref.set(Map{{"name", "Class 8B"}, {"at", FieldValue::serverTimestamp()}}, SetOptions::merged()));
  auto second = lumora::test::start(ref.update(Map{{"count", FieldValue::increment(2)}}));
  auto created = lumora::test::start(db().doc("classes/c9").set(Map{{"name", "Class 9"}}));
  // The local view lays the queued writes over the last known document: count 1 with an increment
  // of 2 shows as 3.
  ASSERT_TRUE(spinUntil([&] {
    return !events.empty() && events.back().metadata().hasPendingWrites &&
           events.back().get("count") == Value(3);
  }));
  // Taken as a copy, because the listener may still add to events and move its elements.
  const DocumentSnapshot shown = events.back();
  EXPECT_TRUE(shown.metadata().fromCache);
  EXPECT_EQ(*shown.get("name"), Value("Class 8B"));
  EXPECT_EQ(*shown.get("at"), Value());  // a server time reads as null until the service sets it
  const QuerySnapshot local = await(db().collection("classes").get());
  // c9 is counted although it exists only in the queue so far.
  EXPECT_EQ(local.size(), 2);
  EXPECT_TRUE(local.metadata().hasPendingWrites);
  EXPECT_FALSE(first->done || second->done || created->done);
  EXPECT_EQ(m_server->store().get("classes/c8")->fields.value("name"), Value("Class 8"));

  // A transaction needs the service.
  EXPECT_EQ(failureOf([&] {
              // Even a transaction that reads and writes nothing is refused, so it is not queued
              // as plain writes are.
              return db().runTransaction(std::function<QCoro::Task<>(Transaction&)>(
                  [](Transaction&) -> QCoro::Task<> { co_return; }));
            }),
            "unavailable");

  app->faults().setOffline(false);
  ASSERT_TRUE(spinUntil([&] { return first->done && second->done && created->done; }));
  EXPECT_EQ(first->errorCode(), "");
  EXPECT_EQ(second->errorCode(), "");
  const Map onServer = m_server->store().get("classes/c8")->fields;
  EXPECT_EQ(onServer.value("name"), Value("Class 8B"));
  // The 1 first set plus one increment of 2. Had the increment been sent twice, this would be 5.
  EXPECT_EQ(onServer.value("count"), Value(3));
  EXPECT_TRUE(onServer.value("at").toTimestamp());
  EXPECT_TRUE(m_server->store().get("classes/c9"));
  // The listener may hear of the service's version after the write tasks finish, so this is waited
  // for separately.
  ASSERT_TRUE(spinUntil([&] { return !events.back().metadata().hasPendingWrites; }));
  EXPECT_TRUE(events.back().get("at")->toTimestamp());
}

TEST_P(RestBackend, QueuedWritesOutliveARestart) {
  app->faults().setOffline(true);
  auto write = lumora::test::start(db().doc("att/today").set(Map{{"present", 31}}));
  // Seeing the document in the local copy shows that the write was taken in before the app is
  // destroyed.
  ASSERT_TRUE(spinUntil([&] { return await(db().doc("att/today").get(Source::Cache)).exists(); }));
  app.reset();
  ASSERT_TRUE(spinUntil([&] { return write->done; }));
  EXPECT_EQ(write->errorCode(), "unavailable");  // the waiting ended, the write did not
  EXPECT_FALSE(m_server->store().get("att/today"));

  // The offline fault went with the old app. The new one finds the write in the folder and sends
  // it without being asked.
  app = makeApp();
  ASSERT_TRUE(spinUntil([&] { return m_server->store().get("att/today").has_value(); }));
  EXPECT_EQ(m_server->store().get("att/today")->fields.value("present"), Value(31));
}

TEST_P(RestBackend, AQueuedWriteThatNoLongerReadsIsKeptAsideAndTheOthersAreStillSent) {
  app->faults().setOffline(true);
  auto first = lumora::test::start(db().doc("att/monday").set(Map{{"present", 30}}));
  auto second = lumora::test::start(db().doc("att/tuesday").set(Map{{"present", 31}}));
  ASSERT_TRUE(spinUntil([&] { return await(db().doc("att/tuesday").get(Source::Cache)).exists(); }));
  app.reset();
  ASSERT_TRUE(spinUntil([&] { return first->done && second->done; }));
  {
    // A damaged file: the first entry no longer reads as writes.
    kit::sql::Database local(QDir(m_folder).filePath(QStringLiteral("local.db")));
    // The smallest id is the oldest entry, Monday's. Its new text is still valid JSON, but the
    // update in it is empty and names no document.
    local.exec(
        QStringLiteral("UPDATE pending_writes SET writes = '[{\"update\": {}}]' WHERE id = (SELECT MIN(id) "
                       "FROM pending_writes)"));
  }

  app = makeApp();
  // Tuesday's arrival shows that the queue moved past the broken entry, which is why Monday's
  // absence is checked only after it.
  ASSERT_TRUE(spinUntil([&] { return m_server->store().get("att/tuesday").has_value(); }));
  EXPECT_FALSE(m_server->store().get("att/monday"));
  kit::sql::Database local(QDir(m_folder).filePath(QStringLiteral("local.db")));
  EXPECT_EQ(local.scalar(QStringLiteral("SELECT COUNT(*) FROM pending_writes_unreadable"))->toInt(), 1);
}

TEST_P(RestBackend, AQueuedWriteTheServiceRefusesFailsAndTheLocalCopyTakesTheServicesVersion) {
  const DocumentReference ref = db().doc("fees/f1");
  await(ref.set(Map{{"due", 500}}));
  // Removed straight from the fake's store, so the client does not hear of it and its local copy
  // still says 500.
  m_server->store().remove("fees/f1");  // deleted elsewhere meanwhile
  app->faults().setOffline(true);
  auto update = lumora::test::start(ref.update(Map{{"due", 400}}));
  ASSERT_TRUE(spinUntil([&] { return await(ref.get(Source::Cache)).get("due") == Value(400); }));
  app->faults().setOffline(false);
  ASSERT_TRUE(spinUntil([&] { return update->done; }));
  // An update needs an existing document, so the service refuses it, and the task waiting since
  // the offline time gets that error.
  EXPECT_EQ(update->errorCode(), "not-found");
  // Both the queued 400 and the older 500 are gone from the local copy, since the service has no
  // such document.
  EXPECT_FALSE(await(ref.get(Source::Cache)).exists());
  EXPECT_FALSE(await(ref.get()).metadata().hasPendingWrites);
}

TEST_P(RestBackend, ADroppedConnectionFallsBackToTheLocalCopy) {
  await(db().doc("n/b").set(Map{{"v", 1}}));
  // Five bad answers outlast the retry. With a single one, the second attempt would reach the
  // service and the snapshot would not come from the local copy.
  m_server->answerNextWith(HttpResponse{200, {}, {}, {}, true}, 5);  // the client may retry a GET once
  const DocumentSnapshot snap = await(db().doc("n/b").get());
  EXPECT_TRUE(snap.metadata().fromCache);
  EXPECT_EQ(*snap.get("v"), Value(1));
}

TEST_P(RestBackend, ServiceErrorsKeepTheirCodeAndMessage) {
  m_server->answerNextWith(HttpResponse{
      403,
      "application/json",
      R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})",
      {},
      false});
  try {
    await(db().doc("n/c").get());
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    // The code comes from the body's status text, PERMISSION_DENIED turned to lower case with a
    // hyphen, while the message is passed on unchanged.
    EXPECT_EQ(e.code(), "permission-denied");
    EXPECT_EQ(e.message(), "Missing or insufficient permissions.");
    EXPECT_EQ(e.httpStatus(), 403);
  }
}

TEST_P(RestBackend, ClaimsOfTheIdTokenReachTheUser) {
  const User u = await(app->auth().createUserWithEmailAndPassword("c@school.in", "secret12"));
  // The test sets no role itself; it arrives with the account the fake creates.
  EXPECT_EQ(u.claims.value("role"), Value("teacher"));
}

// With this kind SetUp() makes the fake server, which the tests above use through m_server without
// a null check.
INSTANTIATE_TEST_SUITE_P(Only, RestBackend, ::testing::Values(lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
