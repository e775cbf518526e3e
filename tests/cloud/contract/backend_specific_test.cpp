#include "cloud_fixture.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/rest/rest_document_backend.h"
#include "kit/clock.h"

#include <QFile>

using namespace cloud;
using lumora::test::failureOf;
using lumora::test::settle;

namespace {

// --- embedded ---

class EmbeddedBackend : public lumora::test::CloudTest {};

TEST_P(EmbeddedBackend, FirstStartCreatesTheFirstAdministratorWithAPrivatePasswordFile) {
  CloudOptions o = options();
  o.dataFolder = lumora::test::freshDir(QStringLiteral("first-start"));
  o.masterSuperAdminEmails = {QStringLiteral("boss@lumora.local"), QStringLiteral("other@lumora.local")};
  auto fresh = std::make_unique<CloudApp>(o);
  QFile file(fresh->firstAdminPasswordFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            0);
  const QString text = QString::fromUtf8(file.readAll());
  const QString password = text.section(QStringLiteral("password: "), 1).section(QLatin1Char('\n'), 0, 0);
  ASSERT_EQ(password.size(), 16);
  EXPECT_EQ(settle(fresh->auth().signInWithEmailAndPassword("boss@lumora.local", password)).email,
            "boss@lumora.local");
  EXPECT_EQ(fresh->identityAdmin()->accountCount(), 1);

  // The password is stored only as a salted hash.
  const QByteArray db = [&] {
    QFile f(fresh->dataFolder() + QStringLiteral("/cloud.db"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  EXPECT_FALSE(db.contains(password.toUtf8()));

  // A second start with accounts present creates nothing.
  file.close();
  QFile::remove(fresh->firstAdminPasswordFile());
  fresh.reset();
  fresh = std::make_unique<CloudApp>(o);
  EXPECT_FALSE(QFile::exists(fresh->firstAdminPasswordFile()));
  EXPECT_EQ(fresh->identityAdmin()->accountCount(), 1);
}

TEST_P(EmbeddedBackend, IdTokensExpireAndAreRefreshed) {
  kit::ScopedFakeClock clock;
  settle(app->auth().createUserWithEmailAndPassword("t@school.in", "secret12"));
  const QString first = settle(app->auth().idToken());
  ASSERT_TRUE(app->identityAdmin()->verifyIdToken(first));
  EXPECT_EQ(settle(app->auth().idToken()), first);

  clock.clock.advance(std::chrono::hours(2));
  EXPECT_FALSE(app->identityAdmin()->verifyIdToken(first));
  const QString second = settle(app->auth().idToken());
  EXPECT_NE(second, first);
  EXPECT_EQ(app->identityAdmin()->verifyIdToken(second)->uid, app->auth().currentUser()->uid);

  // A token with a changed signature is refused.
  QString forged = second;
  forged[forged.size() - 2] =
      forged[forged.size() - 2] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_FALSE(app->identityAdmin()->verifyIdToken(forged));
}

TEST_P(EmbeddedBackend, CallableHandlersSeeTheCallersIdentityAndClaims) {
  const QString uid = settle(app->identityAdmin()->createAccount("principal@school.in", "secret12"));
  app->identityAdmin()->setCustomClaims(uid, Map{{"role", "principal"}});
  settle(app->auth().signInWithEmailAndPassword("principal@school.in", "secret12"));
  app->functions().registerHandler("whoAmI", [](const CallContext& c, const Value&) -> QCoro::Task<Map> {
    Map out;
    out.insert(QStringLiteral("uid"), c.uid.value_or(QString()));
    out.insert(QStringLiteral("role"), c.claims.value(QStringLiteral("role")));
    co_return out;
  });
  const Map answer = settle(app->functions().call("whoAmI", Value(Map{})));
  EXPECT_EQ(answer.value("uid"), Value(uid));
  EXPECT_EQ(answer.value("role"), Value("principal"));
}

INSTANTIATE_TEST_SUITE_P(Only, EmbeddedBackend, ::testing::Values(lumora::test::BackendKind::Embedded),
                         lumora::test::backendName);

// --- REST ---

class RestBackend : public lumora::test::CloudTest {};

TEST_P(RestBackend, AnAnswerThatIsNotJsonIsAClearErrorAndChangesNothing) {
  settle(db().doc("n/a").set(Map{{"v", 1}}));
  m_server->answerNextWith(HttpResponse{200, "text/html", "<html>proxy login</html>", {}, false});
  try {
    settle(db().doc("n/a").get(Source::Server));
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "internal");
    EXPECT_TRUE(e.message().contains("not JSON")) << e.message().toStdString();
  }
  EXPECT_EQ(*settle(db().doc("n/a").get(Source::Cache)).get("v"), Value(1));
}

TEST_P(RestBackend, ADroppedConnectionFallsBackToTheLocalCopy) {
  settle(db().doc("n/b").set(Map{{"v", 1}}));
  m_server->answerNextWith(HttpResponse{200, {}, {}, {}, true}, 5);  // the client may retry a GET once
  const DocumentSnapshot snap = settle(db().doc("n/b").get());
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
    settle(db().doc("n/c").get());
    ADD_FAILURE() << "no failure";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
    EXPECT_EQ(e.message(), "Missing or insufficient permissions.");
    EXPECT_EQ(e.httpStatus(), 403);
  }
}

TEST_P(RestBackend, ClaimsOfTheIdTokenReachTheUser) {
  const User u = settle(app->auth().createUserWithEmailAndPassword("c@school.in", "secret12"));
  EXPECT_EQ(u.claims.value("role"), Value("teacher"));
}

INSTANTIATE_TEST_SUITE_P(Only, RestBackend, ::testing::Values(lumora::test::BackendKind::Rest),
                         lumora::test::backendName);

}  // namespace
