/*
 * Holds the embedded and the REST backend to the same expectations for accounts, stored objects
 * and callable functions. Each test drives the fixture's app, waits for its coroutines with await,
 * and compares failures by the code that failureOf yields. Where the backends need different
 * preparation, isRest() picks it and the expectations that follow are shared. The instantiation at
 * the end runs every test once for each of the two kinds.
 */
#include "cloud_fixture.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/value_codec.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

using namespace cloud;
using lumora::test::failureOf;
using lumora::test::await;
using lumora::test::spinUntil;

namespace {

class ServicesContract : public lumora::test::CloudTest {};

TEST_P(ServicesContract, AccountsSignInAndStaySignedInAcrossRestarts) {
  // The address is passed with a space on either side and must come back trimmed; the later calls
  // rely on this by using the bare form.
  const User created = await(app->auth().createUserWithEmailAndPassword(" teacher@school.in ", "secret12"));
  EXPECT_EQ(created.email, "teacher@school.in");
  EXPECT_EQ(app->auth().currentUser(), created);
  EXPECT_FALSE(await(app->auth().idToken()).isEmpty());

  app->auth().signOut();
  EXPECT_FALSE(app->auth().currentUser());
  // The account made above has to exist by now: it is what separates a wrong password from an
  // unknown address, and what makes the second registration a duplicate.
  EXPECT_EQ(
      failureOf([&] { return app->auth().signInWithEmailAndPassword("teacher@school.in", "wrong-one"); }),
      "wrong-password");
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("nobody@school.in", "secret12"); }),
            "user-not-found");
  EXPECT_EQ(
      failureOf([&] { return app->auth().createUserWithEmailAndPassword("teacher@school.in", "secret12"); }),
      "email-already-in-use");
  EXPECT_EQ(failureOf([&] { return app->auth().createUserWithEmailAndPassword("new@school.in", "123"); }),
            "weak-password");
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("not-an-email", "secret12"); }),
            "invalid-email");

  const User signedIn = await(app->auth().signInWithEmailAndPassword("teacher@school.in", "secret12"));
  EXPECT_EQ(signedIn.uid, created.uid);
  // The old app is destroyed before its successor is built. Assigning directly would build the new
  // one while the old still lived, and a session found then would not prove that it was kept
  // outside the app object.
  app.reset();
  app = makeApp();
  ASSERT_TRUE(app->auth().currentUser());
  EXPECT_EQ(app->auth().currentUser()->uid, created.uid);
  EXPECT_FALSE(await(app->auth().idToken(true)).isEmpty());
}

TEST_P(ServicesContract, PasswordChangeAndDeletion) {
  await(app->auth().createUserWithEmailAndPassword("p@school.in", "first-pass"));
  // This acts on the signed-in user, so it has to come before the sign-out. Afterwards the old
  // password must fail and only the new one may open the account.
  await(app->auth().updatePassword("second-pass"));
  app->auth().signOut();
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("p@school.in", "first-pass"); }),
            "wrong-password");
  await(app->auth().signInWithEmailAndPassword("p@school.in", "second-pass"));

  // Declared before the subscription, so it is destroyed after it; the callback writes here
  // through a reference.
  std::vector<std::optional<User>> states;
  kit::Subscription sub =
      app->auth().listenAuthState([&](const std::optional<User>& u) { states.push_back(u); });
  // Waiting for the first state before deleting the account keeps the two deliveries apart: entry
  // 0 is the signed-in user, entry 1 the empty state that follows the deletion.
  ASSERT_TRUE(spinUntil([&] { return states.size() == 1; }));
  EXPECT_TRUE(states[0]);
  await(app->auth().deleteCurrentUser());
  ASSERT_TRUE(spinUntil([&] { return states.size() == 2; }));
  EXPECT_FALSE(states[1]);
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("p@school.in", "second-pass"); }),
            "user-not-found");
  // With nobody signed in, a token request fails with a code of its own instead of yielding an
  // empty token.
  EXPECT_EQ(failureOf([&] { return app->auth().idToken(); }), "no-current-user");
}

TEST_P(ServicesContract, AListenerStartsWithTheCurrentUserAndMissesNoLaterChange) {
  // The sign-in's own change is still queued when the listener subscribes: it must not
  // reach the listener as a second, stale state.
  await(app->auth().createUserWithEmailAndPassword("l@school.in", "first-pass"));
  std::vector<std::optional<User>> states;
  kit::Subscription sub =
      app->auth().listenAuthState([&](const std::optional<User>& u) { states.push_back(u); });
  app->auth().signOut();
  // Draining the queue and then requiring exactly two entries catches both errors: a third entry
  // would be the sign-in's queued change, a single one would mean that the sign-out was lost.
  // Waiting until the size reaches two could stop too early to see a third.
  lumora::test::drainEvents();
  ASSERT_EQ(states.size(), 2U);
  EXPECT_TRUE(states[0]);
  EXPECT_FALSE(states[1]);
}

TEST_P(ServicesContract, OfflineIdentityCallsFailAsANetworkFailure) {
  app->faults().setOffline(true);
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("a@b.in", "secret12"); }),
            "network-request-failed");
  app->faults().failNext(QStringLiteral("too-many-requests"));
  app->faults().setOffline(false);
  EXPECT_EQ(failureOf([&] { return app->auth().signInWithEmailAndPassword("a@b.in", "secret12"); }),
            "too-many-requests");
}

// Fetches over plain HTTP, without the app's own storage calls. The url is taken by value because
// a coroutine may outlive its caller's temporary. The reply is declared after the manager and so
// is destroyed before it.
QCoro::Task<std::pair<int, QByteArray>> fetch(QString url) {
  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
  co_await reply.get();
  co_return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                           reply->readAll());
}

TEST_P(ServicesContract, StoredObjectsComeBackByteForByteAndByDownloadUrl) {
  // The length counts 8 signature bytes and 10 of text. The signature holds a non-ASCII byte and
  // both kinds of line ending, so any text conversion on the way would show.
  const QByteArray png("\x89PNG\r\n\x1a\nfake image", 18);
  const StorageMetadata meta = await(app->storage().putBytes("schools/s1/logo.png", png, "image/png"));
  EXPECT_EQ(meta.size, png.size());
  EXPECT_EQ(await(app->storage().getBytes("schools/s1/logo.png")), png);

  const QString url = await(app->storage().downloadUrl("schools/s1/logo.png"));
  if (!isRest()) {
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(app->storagePort())))
        << url.toStdString();
  }
  const auto [status, body] = await(fetch(url));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, png);
  // Only stored objects with their token are served.
  EXPECT_NE(await(fetch(QString(url).replace(QStringLiteral("token="), QStringLiteral("token=x")))).first,
            200);

  await(app->storage().remove("schools/s1/logo.png"));
  EXPECT_EQ(failureOf([&] { return app->storage().getBytes("schools/s1/logo.png"); }), "not-found");
  // A parent step or an empty segment in the path is refused with invalid-argument before it can
  // name an object.
  EXPECT_EQ(failureOf([&] { return app->storage().putBytes("../etc/passwd", png); }), "invalid-argument");
  EXPECT_EQ(failureOf([&] { return app->storage().putBytes("a//b", png); }), "invalid-argument");
}

TEST_P(ServicesContract, CallablesAnswerWithTheResultOrFailLikeAnUndeployedFunction) {
  if (isRest()) {
    m_server->addFunction("echo", [](const codec::Json& data, const QString& bearer) {
      return cloud::HttpResponse{
          200,
          "application/json",
          codec::dump(codec::Json{{"result", {{"got", data}, {"signedIn", !bearer.isEmpty()}}}}),
          {},
          false};
    });
    m_server->addFunction("refuse", [](const codec::Json&, const QString&) {
      return cloud::HttpResponse{500,
                                 "application/json",
                                 R"({"error":{"message":"School not found","status":"FAILED_PRECONDITION"}})",
                                 {},
                                 false};
    });
  } else {
    // The counterpart of the REST function above: there signedIn comes from a non-empty bearer
    // token, here from a uid in the call context, and both must give the same answer.
    app->functions().registerHandler("echo", [](const CallContext& c, const Value& data) -> QCoro::Task<Map> {
      Map out;
      out.insert(QStringLiteral("got"), data);
      out.insert(QStringLiteral("signedIn"), c.uid.has_value());
      co_return out;
    });
    app->functions().registerHandler("refuse", [](const CallContext&, const Value&) -> QCoro::Task<Map> {
      throw CloudException(QStringLiteral("failed-precondition"), QStringLiteral("School not found"));
      // Never reached, but it makes the lambda a coroutine, so the exception travels through the
      // task and not out of the call that creates it.
      co_return Map{};
    });
  }
  // Mixes a string, an integer, a fraction and a list, so the echo also shows that value kinds
  // survive: 3 must not return as 3.0, which compares unequal.
  const Map request{{"schoolId", "s1"}, {"count", 3}, {"ratio", 0.5}, {"list", Array{"a"}}};
  Map answer = await(app->functions().call("echo", Value(request)));
  EXPECT_EQ(answer.value("got"), Value(request));
  EXPECT_EQ(answer.value("signedIn"), Value(false));

  await(app->auth().createUserWithEmailAndPassword("caller@school.in", "secret12"));
  answer = await(app->functions().call("echo", Value(Map{})));
  EXPECT_EQ(answer.value("signedIn"), Value(true));

  // Written out instead of using failureOf because the message is checked as well as the code.
  // ADD_FAILURE reports a call that returns normally.
  try {
    await(app->functions().call("refuse", Value(Map{})));
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "failed-precondition");
    EXPECT_EQ(e.message(), "School not found");
  }
  try {
    await(app->functions().call("notDeployed", Value(Map{})));
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "not-found");
    EXPECT_EQ(e.message(), "HTTP 404");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServicesContract,
                         ::testing::Values(lumora::test::BackendKind::Embedded,
                                           lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
