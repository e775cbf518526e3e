/*
 * Runs the callable-function client against two back ends. The gateway tests use a loopback HTTP
 * server: a test signs in if the call needs a token, stores a canned reply under the callable's
 * name, awaits the service method, and then checks the returned value, the exception or the
 * recorded request. The embedded tests register the callables on an embedded app and check their
 * effect on its accounts, profile documents and claims. There the order matters, because
 * registration also gives existing accounts their claims.
 */
#include "core/functions/cloud_functions_service.h"
#include "core/admin/server/embedded_admin_callables.h"
#include "core/functions/embedded_callables.h"
#include "core/logging/app_logger.h"

#include "support/log_capture.h"
#include "support/cloud_fixture.h"
#include "support/http_test_server.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::HttpReply;
using lumora::test::HttpTestServer;

namespace {

HttpReply functionReply(int status, const QByteArray& body) {
  return HttpReply{status, "application/json", body};
}

// A loopback project: the identity service signs "head@school.in" in, callables answer by name.
class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table of answers is read at request time, so a test can add or replace a reply between
    // two calls without touching the handler.
    server.setHandler([this](const lumora::test::HttpRequestRecord& req) -> HttpReply {
      if (req.path.contains("accounts:signInWithPassword")) {
        return functionReply(
            200,
            R"({"idToken":"id-123","localId":"u1","email":"head@school.in","refreshToken":"r1","expiresIn":"3600"})");
      }
      // The callable's name is the last path segment, so /fn/deleteUserAccount looks up
      // "deleteUserAccount". A name without an entry gets an HTML 404, which has no JSON error to
      // quote.
      const QString name = req.path.section('/', -1);
      if (answers.contains(name)) return answers.value(name);
      return HttpReply{404, "text/html", "<html>Not Found</html>"};
    });
    app = lumora::test::makeRestCloud(server.baseUrl());
    // The service is built on the app, so the app must exist first. Members are destroyed in
    // reverse order of declaration, which also ends the service before the fixture lets go of the
    // app.
    service = std::make_unique<CloudFunctionsService>(*app);
  }

  // Sign-in goes through the same server and is recorded there too, so a test that expects no
  // requests must not run it.
  void signIn() { await(app->auth().signInWithEmailAndPassword("head@school.in", "pw")); }

  // Needs at least one recorded request, as back() on an empty list is undefined.
  QJsonObject lastBody() const { return QJsonDocument::fromJson(server.requests().back().body).object(); }
  int callsTo(const QString& name) const {
    int n = 0;
    for (const auto& r : server.requests()) n += r.path.endsWith("/" + name);
    return n;
  }

  HttpTestServer server;
  QHash<QString, HttpReply> answers;
  std::shared_ptr<cloud::CloudApp> app;
  std::unique_ptr<CloudFunctionsService> service;
};

// Turns a failing call into its message so that a test can compare text. Exceptions not derived
// from std::exception pass through.
QString failureOf(QCoro::Task<QVariantMap>&& task) {
  try {
    await(std::move(task));
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  // A call that unexpectedly succeeds yields this text, which then fails the comparison with the
  // expected message.
  return "no failure";
}

}  // namespace

TEST_F(GatewayTest, SendsTheEnvelopeWithTheIdTokenAndReturnsTheResult) {
  signIn();
  answers["deleteUserAccount"] = functionReply(200, R"({"result":{"deleted":true}})");
  const QVariantMap answer = await(service->deleteUserAccount("u9"));
  EXPECT_EQ(answer.value("deleted"), true);
  const auto& req = server.requests().back();
  EXPECT_EQ(req.path, "/fn/deleteUserAccount");
  EXPECT_EQ(req.headers.value("authorization"), "Bearer id-123");
  // The arguments travel under "data", and the map returned above is what the server put under
  // "result".
  EXPECT_EQ(lastBody(), QJsonObject({{"data", QJsonObject{{"uid", "u9"}}}}));
}

TEST_F(GatewayTest, ServerFailuresNameTheCallable) {
  signIn();
  // The status is a success, but the result is a number where a map is needed. That counts as a
  // failure, and with no error text to quote the message falls back to the HTTP status.
  answers["deleteUserByEmail"] = functionReply(200, R"({"result":5})");
  answers["cleanupOrphanUsers"] =
      functionReply(500, R"({"error":{"message":"quota exceeded","status":"INTERNAL"}})");
  EXPECT_EQ(failureOf(service->deleteUserByEmail("x@y.in")), "deleteUserByEmail failed: HTTP 200");
  // The capture starts just before the call whose log line is checked.
  lumora::test::LogCapture console(AppLogger::instance());
  EXPECT_EQ(failureOf(service->cleanupOrphanUsers()), "cleanupOrphanUsers failed: quota exceeded");
  EXPECT_TRUE(console.contains("[CloudFunctions] HTTP callable cleanupOrphanUsers failed: quota exceeded ("));
  EXPECT_EQ(failureOf(service->repairPrincipalAccount("s1")), "repairPrincipalAccount failed: HTTP 404");
}

// Callers decide on an answered failure by its code and status, never by its text.
TEST_F(GatewayTest, AnsweredFailuresKeepTheirCodeAndStatusAndAnUnsentCallHasNone) {
  // Keeps a copy of the typed exception so that its fields can be checked after the catch. Success
  // gives nullopt, and an exception of another type escapes and fails the test.
  auto caught = [](QCoro::Task<QVariantMap>&& task) -> std::optional<CallableException> {
    try {
      await(std::move(task));
    } catch (const CallableException& e) {
      return e;
    }
    return std::nullopt;
  };
  // Nobody is signed in yet, so the call fails before a request goes out and there is no server
  // code to report.
  const auto unsent = caught(service->deleteUserAccount("u9"));
  ASSERT_TRUE(unsent);
  EXPECT_FALSE(unsent->sent());
  EXPECT_EQ(unsent->code(), "");

  signIn();
  answers["deleteUserAccount"] =
      functionReply(403, R"({"error":{"message":"Not yours","status":"PERMISSION_DENIED"}})");
  const auto refused = caught(service->deleteUserAccount("u9"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(), "deleteUserAccount failed: Not yours");
  // The server's status word arrives in lower case with hyphens: PERMISSION_DENIED becomes
  // permission-denied.
  EXPECT_EQ(refused->code(), "permission-denied");
  EXPECT_EQ(refused->httpStatus(), 403);
  EXPECT_TRUE(refused->sent());

  const auto undeployed = caught(service->repairPrincipalAccount("s1"));
  ASSERT_TRUE(undeployed);
  EXPECT_EQ(undeployed->message(), "repairPrincipalAccount failed: HTTP 404");
  EXPECT_EQ(undeployed->httpStatus(), 404);
}

TEST_F(GatewayTest, WithoutASignedInUserNothingIsSentButPublicCallsGo) {
  EXPECT_EQ(failureOf(service->deleteUserAccount("u9")), "Login required (no ID token)");
  EXPECT_TRUE(server.requests().isEmpty());
  answers["resolveLoginEmail"] = functionReply(200, R"({"result":{"email":"asha@school.in"}})");
  EXPECT_EQ(await(service->resolveLoginEmail("9876543210")).value("email"), "asha@school.in");
  // A public call carries no authorization header at all, rather than an empty one.
  EXPECT_FALSE(server.requests().back().headers.contains("authorization"));
  EXPECT_EQ(lastBody().value("data").toObject().value("mobile"), "9876543210");
}

TEST_F(GatewayTest, TypedAndFallbackResults) {
  signIn();
  answers["sendParentMessage"] = functionReply(200, R"({"result":{"sent":3}})");
  // The reply holds only the count, so the "Sent" text is a default and the channel list is the
  // one passed in.
  EXPECT_EQ(await(service->sendParentMessage("s1", "Fees", "Due", {"sms"})),
            (SendMessageResult{3, "Sent", std::nullopt, {"sms"}}));
  // A count sent as text is not accepted as a number. The method then returns a result with 0 sent
  // and an explanation instead of throwing.
  answers["sendParentMessage"] = functionReply(200, R"({"result":{"sent":"3"}})");
  const SendMessageResult bad =
      await(service->sendParentMessage("s1", "Fees", "Due", {"sms"}, QString("Class_8")));
  EXPECT_EQ(bad.sent, 0);
  EXPECT_TRUE(bad.message.startsWith("Functions not deployed or error: ")) << bad.message.toStdString();
  EXPECT_EQ(lastBody().value("data").toObject().value("targetClass"), "Class_8");

  // An empty result is filled in from the arguments: the school id, login id and temporary
  // password come back as they were passed.
  answers["createSchoolWithPrincipal"] = functionReply(200, R"({"result":{}})");
  const QVariantMap echo = await(service->createSchoolWithPrincipal(
      "DPS01", "s1", "P-DPS01", "p@school.local", "Tmp#123", {{"name", "DPS"}}));
  EXPECT_EQ(
      echo,
      (QVariantMap{{"schoolId", "s1"}, {"principalLoginId", "P-DPS01"}, {"temporaryPassword", "Tmp#123"}}));

  // A failed backup call does not throw either; the caller must look at "success".
  answers["triggerSchoolBackup"] = functionReply(503, R"({"error":{"message":"down"}})");
  EXPECT_EQ(await(service->triggerSchoolBackup("s1")), (QVariantMap{{"success", false}, {"demo", true}}));

  // A subject of blanks only is left out of the request, while any other is sent untrimmed, as "
  // Maths " shows.
  answers["createTeacherAccount"] = functionReply(200, R"({"result":{"temporaryPassword":"x"}})");
  await(service->createTeacherAccount("Ravi", "r@s.in", QString("   ")));
  EXPECT_FALSE(lastBody().value("data").toObject().contains("subject"));
  await(service->createTeacherAccount("Ravi", "r@s.in", QString(" Maths ")));
  EXPECT_EQ(lastBody().value("data").toObject().value("subject"), " Maths ");
}

TEST_F(GatewayTest, UnreachableServerGivesEachMethodsFailureValue) {
  signIn();
  // Replaced only after sign-in, because the sign-in request needs the fixture's handler to answer
  // it.
  server.setHandler([](const auto&) { return HttpReply{200, "application/json", "", 0, true}; });
  EXPECT_EQ(await(service->validateBulkImport("s1", {})),
            (QVariantMap{{"valid", false},
                         {"errors", QVariantList{"Validation service unavailable"}},
                         {"message", "Offline"}}));
  // Unlike the method above, the staff variant gives no "message" entry, so callers cannot count
  // on one.
  EXPECT_EQ(await(service->validateStaffBulkImport("s1", {})),
            (QVariantMap{{"valid", false}, {"errors", QVariantList{"Validation service unavailable"}}}));
  EXPECT_EQ(await(service->verifyCertificate(QString("R1"), std::nullopt)),
            (QVariantMap{{"valid", false}, {"message", "Verification unavailable"}}));
  EXPECT_FALSE(await(service->deleteGalleryPhoto("s1", "p1")));
  await(service->syncUserClaims("u1"));  // swallowed
  // No order is made up on this side of the server.
  EXPECT_THROW(await(service->createDonationOrder(500.0, "general", "upi")), std::exception);
}

TEST(EmbeddedCallables, ResolveLoginEmailAndReleaseOrphanEmail) {
  auto app = lumora::test::makeEmbeddedCloud();
  registerEmbeddedCallables(*app);
  CloudFunctionsService service(*app);
  const QString uid = await(app->identityAdmin()->createAccount("asha@school.in", "secret1"));
  // The account and its profile are separate records, joined by using the uid as the document
  // name. The lookup by mobile number needs the profile.
  await(app->serverFirestore().doc("users/" + uid).set({{"email", "asha@school.in"}, {"mobile", "9876543210"}}));

  EXPECT_EQ(await(service.resolveLoginEmail("9876543210")).value("email"), "asha@school.in");
  // An unknown number is an ordinary answer without "email", not an exception.
  EXPECT_FALSE(await(service.resolveLoginEmail("9000000000")).contains("email"));

  // Freeing an address is an administrator's call.
  const QString office = await(app->identityAdmin()->createAccount("office@school.in", "secret1"));
  const cloud::Map admin{{"name", "Office"}, {"role", "superAdmin"}, {"status", "approved"}};
  await(app->serverFirestore().doc("users/" + office).set(admin));
  // Registration ran before this account existed, so its claims are set by hand here, derived from
  // the same map as the profile.
  app->identityAdmin()->setCustomClaims(office, claimsForProfile(admin));
  await(app->auth().signInWithEmailAndPassword("office@school.in", "secret1"));

  // This address has a profile document, so it is not an orphan and stays. The next account is
  // created without one, so it is released and its account disappears.
  EXPECT_EQ(await(service.releaseOrphanEmail("asha@school.in")).value("released"), false);
  await(app->identityAdmin()->createAccount("orphan@school.in", "secret1"));
  EXPECT_EQ(await(service.releaseOrphanEmail("orphan@school.in")).value("released"), true);
  EXPECT_FALSE(app->identityAdmin()->findByEmail("orphan@school.in").has_value());
}

TEST(EmbeddedCallables, AccountsFromBeforeClaimsTakeThemFromTheirProfileOnce) {
  auto app = lumora::test::makeEmbeddedCloud();
  // Copied now because the app is reset further down, and the second start must open the same
  // folder.
  const QString folder = app->options().dataFolder;
  // An installation from before claims: accounts and profiles, no claims.
  auto account = [&app](const QString& email, std::optional<cloud::Map> profile) {
    const QString uid = await(app->identityAdmin()->createAccount(email, "secret1"));
    if (profile) await(app->serverFirestore().doc("users/" + uid).set(*profile));
    return uid;
  };
  const QString head = account("head@school.in",
                               cloud::Map{{"role", "principal"}, {"status", "approved"}, {"schoolId", "s1"}});
  const QString off =
      account("off@school.in", cloud::Map{{"role", "teacher"}, {"status", "disabled"}, {"schoolId", "s1"}});
  const QString waiting =
      account("wait@school.in", cloud::Map{{"role", "principal"}, {"status", "pending"}, {"schoolId", "s1"}});
  const QString bare = account("bare@school.in", std::nullopt);
  // Must come after the accounts are created, since this call is what gives them their claims.
  registerEmbeddedCallables(*app);

  const struct {
    QString uid;
    const char* role;  // none: left without claims
    const char* status;
  } cases[] = {{head, "principal", "approved"},
               {off, "teacher", "disabled"},
               {waiting, nullptr, nullptr},
               {bare, nullptr, nullptr}};
  for (const auto& c : cases) {
    const cloud::Map claims = app->identityAdmin()->findByUid(c.uid)->claims;
    SCOPED_TRACE(c.uid.toStdString());
    // A pending profile and a missing one both leave the claims empty. A disabled profile does get
    // claims, and they carry its disabled status.
    if (!c.role) {
      EXPECT_TRUE(claims.isEmpty());
      continue;
    }
    EXPECT_EQ(claims.value("role").toString(), c.role);
    EXPECT_EQ(claims.value("status").toString(), c.status);
    EXPECT_EQ(claims.value("schoolId").toString(), "s1");
  }

  // Done once: an account that arrives later without claims is not settled at the next start.
  const QString later =
      account("later@school.in", cloud::Map{{"role", "superAdmin"}, {"status", "approved"}});
  // Lets go of the first app before a second one opens the same folder, which imitates a restart.
  app.reset();
  cloud::CloudOptions again;
  again.dataFolder = folder;
  app = lumora::test::makeEmbeddedCloud(again);
  registerEmbeddedCallables(*app);
  // This approved profile is of a kind the first pass would have settled, so empty claims show
  // that the pass did not run again. The principal's claims are still there because they were kept
  // in the folder.
  EXPECT_TRUE(app->identityAdmin()->findByUid(later)->claims.isEmpty());
  EXPECT_EQ(app->identityAdmin()->findByUid(head)->claims.value("role").toString(), "principal");
}
