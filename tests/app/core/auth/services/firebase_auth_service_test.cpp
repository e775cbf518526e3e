/*
 * Checks the authentication service along two routes: HTTP calls answered by a local test server,
 * and an identity client backed by an embedded cloud. The fixture points both REST endpoints at
 * the one server, and each REST test installs a handler that picks its reply from the path or the
 * request body. The tests then look at the awaited result, the fields the service keeps about its
 * last REST call, and the requests the server recorded. Services built with default deployment
 * settings have no REST endpoint, so they show the client route or the local failure.
 */
#include "core/auth/services/firebase_auth_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"

#include "support/log_capture.h"
#include "support/cloud_fixture.h"
#include "support/http_test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::HttpReply;
using lumora::test::HttpTestServer;

namespace {

class FirebaseAuthServiceTest : public ::testing::Test {
 protected:
  // The locale switch is static and outlives the fixture. It goes to English here because the
  // expected texts are mostly English, and a test that turns Hindi on cannot affect the next one.
  void SetUp() override { AppLocale::setHindi(false); }
  void TearDown() override { AppLocale::setHindi(true); }

  DeploymentSettings restSettings() {
    DeploymentSettings s;
    s.apiKey = "web-key";
    s.projectId = "demo-project";
    s.identityRestEndpoint = server.baseUrl();
    s.documentRestEndpoint = server.baseUrl();
    return s;
  }

  // GoogleTest builds a new fixture for each test, so the list of recorded requests starts empty.
  // The isEmpty() checks below depend on that.
  HttpTestServer server;
  std::shared_ptr<cloud::CloudApp> cloudApp = lumora::test::makeEmbeddedCloud();
};

HttpReply json(int status, const QByteArray& body) {
  return HttpReply{status, "application/json", body};
}

}  // namespace

TEST_F(FirebaseAuthServiceTest, IdentityToolkitErrorsMapToMessages) {
  // A code is recognised even with detail after it, as in "INVALID_PASSWORD : x". Three codes
  // share one message, so the user is not told whether the email or the password was wrong. An
  // unlisted code is appended as it came.
  const std::vector<std::pair<QString, QString>> cases = {
      {"INVALID_PASSWORD : x", "Wrong email or password."},
      {"INVALID_LOGIN_CREDENTIALS", "Wrong email or password."},
      {"EMAIL_NOT_FOUND", "Wrong email or password."},
      {"USER_DISABLED", "This account has been disabled."},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", "Too many failed attempts. Please wait a few minutes and try again."},
      {"FOO", "Login failed: FOO"},
      {"", "Login failed: "},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(FirebaseAuthService::_mapIdentityToolkitError(text), message) << text.toStdString();
  }
  // The locale is read on each mapping call, so switching it mid-test is enough. Only the prefix
  // is translated; the code FOO stays.
  AppLocale::setHindi(true);
  EXPECT_EQ(FirebaseAuthService::_mapIdentityToolkitError("FOO"), "लॉगिन विफल: FOO");
}

TEST_F(FirebaseAuthServiceTest, TypedRestValuesDecode) {
  auto decode = [](const char* json) {
    return FirebaseAuthService::_decodeFirestoreValue(*cloud::codec::parse(json));
  };
  // Firestore's REST form carries integers as strings, so "42" has to become a 64-bit number. Text
  // that is not a number gives an invalid variant, not 0.
  EXPECT_EQ(decode(R"({"integerValue":"42"})"), QVariant::fromValue<qint64>(42));
  EXPECT_FALSE(decode(R"({"integerValue":"x"})").isValid());
  EXPECT_EQ(decode(R"({"timestampValue":"2026-01-05T10:00:00Z"})"), QVariant("2026-01-05T10:00:00Z"));
  // A map without "fields" or an array without "values" is an empty container, which must stay
  // distinct from an invalid value.
  EXPECT_EQ(decode(R"({"mapValue":{}})"), QVariant(QVariantMap{}));
  EXPECT_EQ(decode(R"({"arrayValue":{}})"), QVariant(QVariantList{}));
  EXPECT_FALSE(decode(R"({"geoPointValue":{"latitude":1,"longitude":2}})").isValid());
  EXPECT_FALSE(decode(R"({"nullValue":null})").isValid());
  EXPECT_EQ(decode(R"({"booleanValue":true})"), QVariant(true));
  EXPECT_EQ(decode(R"({"doubleValue":2.5})"), QVariant(2.5));
  // Decoding recurses and strips the type wrapper at each level: map, then array, then string,
  // leaving {"a": ["x"]}.
  EXPECT_EQ(decode(R"({"mapValue":{"fields":{"a":{"arrayValue":{"values":[{"stringValue":"x"}]}}}}})"),
            QVariant(QVariantMap{{"a", QVariantList{"x"}}}));
  EXPECT_FALSE(FirebaseAuthService::_decodeFirestoreValue(cloud::codec::Json(5)).isValid());
}

TEST_F(FirebaseAuthServiceTest, RestSignInRecordsWhatTheServiceAnswered) {
  FirebaseAuthService svc(cloudApp->auth(), restSettings());
  // A wrong path or key gets a bare 400, so the first successful sign-in also proves how the URL
  // was built. After that the email selects the reply, and an address not listed is rejected as a
  // wrong password.
  server.setHandler([](const auto& req) {
    const QJsonObject body = QJsonDocument::fromJson(req.body).object();
    if (req.path != "/v1/accounts:signInWithPassword" || req.query.queryItemValue("key") != "web-key") {
      return json(400, "{}");
    }
    if (body.value("email") == "ok@school.in") return json(200, R"({"idToken":"tok","localId":"uid-1"})");
    if (body.value("email") == "odd@school.in") return json(200, R"({"kind":"x"})");
    if (body.value("email") == "html@school.in") return HttpReply{502, "text/html", "<html>proxy</html>"};
    return json(400, R"({"error":{"message":"INVALID_PASSWORD : wrong"}})");
  });

  // The call returns only the uid; the token is left in restIdToken on the service.
  EXPECT_EQ(await(svc.restVerifyCredentials("ok@school.in", "pw")), QString("uid-1"));
  EXPECT_EQ(svc.restIdToken, QString("tok"));
  EXPECT_TRUE(svc.restAnswered);
  EXPECT_EQ(QJsonDocument::fromJson(server.requests().back().body).object().value("returnSecureToken"), true);

  // A 200 without a uid still counts as answered and sets no error text. The "tok" of the previous
  // call must be gone, so each call has to reset these fields before it fills them.
  EXPECT_EQ(await(svc.restVerifyCredentials("odd@school.in", "pw")), std::nullopt);
  EXPECT_TRUE(svc.restAnswered);
  EXPECT_FALSE(svc.lastRestError.has_value());
  EXPECT_FALSE(svc.restIdToken.has_value());

  EXPECT_EQ(await(svc.restVerifyCredentials("bad@school.in", "pw")), std::nullopt);
  EXPECT_EQ(svc.lastRestError, QString("Wrong email or password."));
  EXPECT_TRUE(svc.restAnswered);

  // An HTML error page counts as no answer even though an HTTP reply arrived. That separates it
  // from the rejection above, where restAnswered is true.
  EXPECT_EQ(await(svc.restVerifyCredentials("html@school.in", "pw")), std::nullopt);
  EXPECT_FALSE(svc.restAnswered);
  EXPECT_EQ(svc.lastRestError, QString("Could not reach the server. Check your internet connection."));
}

TEST_F(FirebaseAuthServiceTest, WithoutARestEndpointTheRestRoadIsUnreachableAtOnce) {
  FirebaseAuthService svc(cloudApp->auth(), DeploymentSettings{});
  lumora::test::LogCapture console(AppLogger::instance());
  EXPECT_EQ(await(svc.restVerifyCredentials("a@b.in", "pw")), std::nullopt);
  EXPECT_FALSE(svc.restAnswered);
  EXPECT_EQ(svc.lastRestError, QString("Could not reach the server. Check your internet connection."));
  EXPECT_TRUE(console.contains("[Auth] REST _httpPost failed: "));
  EXPECT_EQ(await(svc.fetchFirestoreDocumentViaRest("tok", "users/u1")), std::nullopt);
  // The fixture's server is running but was never named in the settings, so an empty list shows
  // that neither call reached it.
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FirebaseAuthServiceTest, RestDocumentReadSendsTheTokenAndDecodesFields) {
  FirebaseAuthService svc(cloudApp->auth(), restSettings());
  server.setHandler([](const auto& req) {
    if (req.path.endsWith("/users/missing")) return json(404, R"({"error":{}})");
    if (req.path.endsWith("/users/empty")) return json(200, R"({"name":"x"})");
    if (req.path.endsWith("/users/broken")) return json(500, R"({"error":{}})");
    return json(200, R"({"fields":{"name":{"stringValue":"Asha"},"role":{"stringValue":"teacher"}}})");
  });
  // The space in the id checks the escaping: the server must read back "users/u 1" whole, not a
  // path cut at the space.
  const auto doc = await(svc.fetchFirestoreDocumentViaRest("id-token", "users/u 1"));
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->value("name"), "Asha");
  const auto& req = server.requests().back();
  EXPECT_EQ(req.headers.value("authorization"), "Bearer id-token");
  EXPECT_EQ(req.path, "/v1/projects/demo-project/databases/(default)/documents/users/u 1");
  lumora::test::LogCapture console(AppLogger::instance());
  // A 404, a 200 without fields and a 500 all come back as nullopt, so the result alone does not
  // tell them apart. For the 500, the log line carries the status.
  EXPECT_EQ(await(svc.fetchFirestoreDocumentViaRest("t", "users/missing")), std::nullopt);
  EXPECT_EQ(await(svc.fetchFirestoreDocumentViaRest("t", "users/empty")), std::nullopt);
  EXPECT_EQ(await(svc.fetchFirestoreDocumentViaRest("t", "users/broken")), std::nullopt);
  EXPECT_TRUE(console.contains("[Auth] Firestore REST read failed: 500"));
}

TEST_F(FirebaseAuthServiceTest, PasswordResetChecksAddressesThenAsksRestThenTheClient) {
  FirebaseAuthService svc(cloudApp->auth(), restSettings());
  server.setHandler([](const auto& req) {
    const QString email = QJsonDocument::fromJson(req.body).object().value("email").toString();
    if (email == "known@school.in") return json(200, R"({"email":"known@school.in"})");
    if (email == "nobody@school.in") return json(400, R"({"error":{"message":"EMAIL_NOT_FOUND"}})");
    if (email == "bad@school.in") return json(400, R"({"error":{"message":"INVALID_EMAIL"}})");
    return json(400, R"({"error":{"message":"SOMETHING_ELSE"}})");
  });
  EXPECT_EQ(await(svc.sendPasswordReset("  ")), QString("Enter a valid email address."));
  EXPECT_EQ(await(svc.sendPasswordReset("STUDENT@SCHOOL.LOCAL")),
            QString("This login has no email inbox. Ask your principal/admin to reset the password."));
  // Both refusals above happen locally, before any request. The second also shows that the domain
  // is compared without regard to case.
  EXPECT_TRUE(server.requests().isEmpty());
  // The handler compares the address exactly, so success here means the spaces were trimmed before
  // sending.
  EXPECT_EQ(await(svc.sendPasswordReset(" known@school.in ")), std::nullopt);
  EXPECT_EQ(QJsonDocument::fromJson(server.requests().back().body).object().value("requestType"),
            "PASSWORD_RESET");
  EXPECT_EQ(await(svc.sendPasswordReset("nobody@school.in")), QString("No account found with this email."));
  EXPECT_EQ(await(svc.sendPasswordReset("bad@school.in")), QString("Invalid email address."));
  // Outside the table the identity client sends the reset itself.
  const auto fallback = await(svc.sendPasswordReset("other@school.in"));
  // The test creates no account for this address, so either outcome is accepted. What it rules out
  // is the raw REST code reaching the user.
  EXPECT_TRUE(!fallback || *fallback == "Could not send the reset email. Check your internet.");
}

TEST_F(FirebaseAuthServiceTest, ClientSignInRetriesOnlyTransientFailures) {
  FirebaseAuthService svc(cloudApp->auth(), DeploymentSettings{});
  auto* admin = cloudApp->identityAdmin();
  ASSERT_NE(admin, nullptr);
  await(admin->createAccount("teacher@school.in", "secret1"));
  const cloud::User user = await(svc.signInWithEmail("  teacher@school.in ", "secret1"));
  EXPECT_EQ(user.email, "teacher@school.in");
  // A wrong password must surface as an exception whose code maps to its own message.
  try {
    await(svc.signInWithEmail("teacher@school.in", "nope!!"));
    FAIL();
  } catch (const IdentityException& e) {
    EXPECT_EQ(FirebaseAuthService::firebaseErrorMessage(e), "Wrong password.");
  }
  // Two attempts use up the injected failures and the third succeeds, so fewer than three attempts
  // would break this check.
  cloudApp->faults().failNext("internal-error", 2, "internal error");
  EXPECT_EQ(await(svc.signInWithEmail("teacher@school.in", "secret1")).email, "teacher@school.in");
}

TEST_F(FirebaseAuthServiceTest, IdentityCodesBecomeMessages) {
  const std::vector<std::tuple<QString, QString, QString>> cases = {
      {"user-not-found", "", "Email not found."},
      {"wrong-password", "", "Wrong password."},
      {"invalid-email", "", "Invalid email address."},
      {"weak-password", "", "Password is weak — use at least 6 characters."},
      {"network-request-failed", "", "Check your internet connection."},
      {"no-current-user", "Not signed in", "Not signed in"},
      {"strange-code", "", "Login failed. (strange-code)"},
  };
  for (const auto& [code, message, expected] : cases) {
    EXPECT_EQ(FirebaseAuthService::firebaseErrorMessage(IdentityException(code, message)), expected);
  }
  // Not every message has a Hindi form: invalid-email stays English while wrong-password changes.
  AppLocale::setHindi(true);
  EXPECT_EQ(FirebaseAuthService::firebaseErrorMessage(IdentityException("invalid-email", "")),
            "Invalid email address.");
  EXPECT_EQ(FirebaseAuthService::firebaseErrorMessage(IdentityException("wrong-password", "")),
            "गलत password।");
}
