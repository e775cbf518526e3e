// The messaging service: the requests it makes of the server, how it reads the answers, and that a
// personal message reaches its person only.
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/messaging/server/message_outbox.h"
#include "features/communication/data/communication_service.h"
#include "features/communication/data/message_channel.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/server_store.h"

#include "support/app_test_device.h"
#include "support/cloud_fixture.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumora::test::await;
using lumora::test::HttpReply;
using lumora::test::HttpTestServer;
using MC = MessageChannel;

// The handler's callable branches share this, and the sign-in branch too, so a test that needs a
// new answer puts its body in `answers` and leaves the status and type to the handler.
HttpReply messagingReply(int status, const QByteArray& type, const QByteArray& body) {
  HttpReply reply;
  reply.status = status;
  reply.contentType = type;
  reply.body = body;
  return reply;
}

// The full text a caller gets in `SendMessageResult::message` when there is no ID token: a fixed
// prefix, then the exception. The signed-out test compares it whole, so a change to either half
// shows there.
const QString kSignedOut = "Functions not deployed or error: Exception: Login required (no ID token)";

// A loopback project: the identity service signs "head@school.in" in, callables answer by name and an
// unknown one is not deployed (404).
class MessagingGatewayTest : public ::testing::Test {
 protected:
  // The steps depend on each other: the app needs the server's base URL, the functions service
  // needs the app, and the messaging service needs the functions service.
  void SetUp() override {
    server.setHandler([this](const lumora::test::HttpRequestRecord& req) -> HttpReply {
      // Sign-in is recognised by its path alone; the handler never looks at the email or password.
      // This check comes before the callable lookup, which would otherwise answer the sign-in with
      // 404.
      if (req.path.contains("accounts:signInWithPassword")) {
        return messagingReply(
            200, "application/json",
            R"({"idToken":"id-1","localId":"u1","email":"head@school.in","refreshToken":"r1","expiresIn":"3600"})");
      }
      // The callable's name is the last segment of the path, so "/fn/sendParentMessage" looks up
      // "sendParentMessage". The lookup happens per request, which lets a test change or remove an
      // answer after SetUp has run.
      const QString name = req.path.section('/', -1);
      if (answers.contains(name)) return messagingReply(200, "application/json", answers.value(name));
      return messagingReply(404, "text/html", "<html>Not Found</html>");
    });
    app = lumora::test::makeRestCloud(server.baseUrl());
    functions = std::make_unique<CloudFunctionsService>(*app);
    service = std::make_unique<CommunicationService>(*functions);
  }
  void signIn() { await(app->auth().signInWithEmailAndPassword("head@school.in", "pw")); }
  // Gives the callables in the order they arrived. The "/fn/" check leaves out the sign-in
  // request, which reaches the same server.
  QStringList calledNames() const {
    QStringList out;
    for (const auto& r : server.requests()) {
      if (r.path.startsWith("/fn/")) out << r.path.section('/', -1);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the services go before the app they were built on,
  // and the server the handler runs in goes last. Keep this order when adding members.
  HttpTestServer server;
  QHash<QString, QByteArray> answers;
  std::shared_ptr<cloud::CloudApp> app;
  std::unique_ptr<CloudFunctionsService> functions;
  std::unique_ptr<CommunicationService> service;
};

// The plain names are what goes into a request's "channels" list; `toString` gives the longer form
// with the enum's name in front.
TEST(MessageChannelTest, NamesAndTextForms) {
  EXPECT_EQ(MessageChannelX::names(MessageChannelX::values()), (QStringList{"sms", "whatsapp", "email", "push"}));
  EXPECT_EQ(MessageChannelX::toString(MC::whatsapp), "MessageChannel.whatsapp");
}

// The request's members in their order, byte for byte, and the channels in the order asked.
TEST_F(MessagingGatewayTest, ParentMessagesSendExactlyTheFieldsAskedInTheirOrder) {
  signIn();
  answers["sendParentMessage"] = R"({"result":{}})";
  // An empty result object is a success with defaults: sent is 0, the message is "Sent", failed
  // stays unset, and the channels are those asked for. Push comes before sms here, the reverse of
  // their order in `values()`, so a sorted list would fail.
  const SendMessageResult result = await(service->sendToParents("s1", "Fees", "Due", {MC::push, MC::sms}));
  EXPECT_EQ(result, (SendMessageResult{0, "Sent", std::nullopt, {"push", "sms"}}));
  // `back()` is the callable's request because the sign-in was sent earlier.
  EXPECT_EQ(server.requests().back().body,
            R"({"data":{"schoolId":"s1","title":"Fees","body":"Due","channels":["push","sms"]}})");

  // When the answer names its own channels, they replace those asked for: none were asked here,
  // yet the result holds "sms". A failed count in the answer also turns the unset value into 1.
  answers["sendParentMessage"] = R"({"result":{"sent":12,"failed":1,"channels":["sms"]}})";
  EXPECT_EQ(await(service->sendToParents("s1", "Fees", "Due", {}, QString("Class_8"))),
            (SendMessageResult{12, "Sent", 1, {"sms"}}));
  // An empty channel list is sent as `[]` and not left out, while "targetClass" appears only when
  // a class is given, as the first request of this test shows.
  EXPECT_EQ(server.requests().back().body,
            R"({"data":{"schoolId":"s1","title":"Fees","body":"Due","channels":[],"targetClass":"Class_8"}})");
}

// An answer of the wrong types is a failed call, never a number made up from it.
TEST_F(MessagingGatewayTest, AnswersOfTheWrongTypesCountAsFailedCalls) {
  signIn();
  // One field is wrong in each answer: sent, failed, message, channels as a whole, then a single
  // entry of channels. Four of the five carry a valid sent of 5, and the result must still be 0,
  // so one bad field rejects the whole answer.
  for (const char* answer : {R"({"result":{"sent":"5"}})", R"({"result":{"sent":5,"failed":"1"}})",
                             R"({"result":{"sent":5,"message":7}})", R"({"result":{"sent":5,"channels":"sms"}})",
                             R"({"result":{"sent":5,"channels":["sms",3]}})"}) {
    answers["sendParentMessage"] = answer;
    const SendMessageResult result = await(service->sendToParents("s1", "T", "B", {MC::sms}));
    EXPECT_EQ(result.sent, 0) << answer;
    EXPECT_TRUE(result.message.startsWith("Functions not deployed or error: Exception: sendParentMessage failed"))
        << answer << " " << result.message.toStdString();
  }
  // With its answer removed, the callable gets the handler's 404. The message has the same start
  // as for a malformed answer, followed by the HTTP status.
  answers.remove("sendParentMessage");
  EXPECT_EQ(await(service->sendToParents("s1", "T", "B", {MC::sms})).message,
            "Functions not deployed or error: Exception: sendParentMessage failed: HTTP 404");
}

// Personal messages never fall back to a message for every parent: a server without the personal
// callable sends nothing.
TEST_F(MessagingGatewayTest, PersonalMessagesWithoutTheirCallableAreNotBroadcast) {
  signIn();
  // The broadcast callable is given a working answer on purpose: a fallback to it would show up as
  // 40 sent and as an extra name in `calledNames()`.
  answers["sendParentMessage"] = R"({"result":{"sent":40}})";
  const SendMessageResult alert = await(service->sendHostelAlert("s1", "s02", "Absent", "Not at roll call"));
  EXPECT_EQ(alert.sent, 0);
  const SendMessageResult slip = await(service->sendSalarySlip("3/2026", "s1", "st1", "Staff A", 40200.6));
  EXPECT_EQ(slip.sent, 0);
  // Both kinds of personal message use the same callable, and each one tries it once without a
  // retry.
  EXPECT_EQ(calledNames(), (QStringList{"sendDirectMessage", "sendDirectMessage"}));
}

TEST_F(MessagingGatewayTest, SignedOutEveryOperationFailsWithoutARequest) {
  // `signIn()` is not called, so no ID token exists. The elements of a braced list are evaluated
  // in order, and each call is awaited before the next one starts.
  const SendMessageResult results[] = {
      await(service->sendToParents("s1", "T", "B", {MC::sms})),
      await(service->sendHostelAlert("s1", "s02", "T", "B")),
      await(service->sendSalarySlip("3/2026", "s1", "st1", "Staff A", 100)),
      await(service->sendDirect("s1", "T", "B", {"sms"}, "staff", "st1")),
  };
  for (const SendMessageResult& r : results) {
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.message, kSignedOut);
  }
  // The whole request list is checked, not just the callables, so an attempt to sign in or refresh
  // a token would fail the test as well.
  EXPECT_TRUE(server.requests().isEmpty());
}

// The embedded server: who each message reaches, as its outbox records it.
class CommunicationServiceTest : public lumora::test::AppTestDevice {
 protected:
  // The family links decide the expected recipients below. Student s01 in Class_8 belongs to p1
  // and p2, and s02 in Class_9 belongs to p2 and p3. Parent p2 has a child in each class, listed
  // with s02 first, so matching must look at more than the first child.
  void SetUp() override {
    AppTestDevice::SetUp();
    cloud::Firestore& db = cloudApp->serverFirestore();
    await(db.doc("schools/s1").set({{"name", "Rampur"}}));
    await(db.doc("schools/s1/staff/st1").set({{"name", "Staff A"}, {"mobile", "9800000001"}}));
    await(db.doc("schools/s1/staff/st2").set({{"name", "Staff B"}, {"mobile", "9800000002"}}));
    await(db.doc("schools/s1/students/s01").set({{"name", "Anu"}, {"className", "Class_8"}}));
    await(db.doc("schools/s1/students/s02").set({{"name", "Binu"}, {"className", "Class_9"}}));
    await(db.doc("schools/s1/parents/p1").set({{"name", "Ramesh"}, {"childIds", textArray({"s01"})}}));
    await(db.doc("schools/s1/parents/p2").set({{"name", "Sita"}, {"childIds", textArray({"s02", "s01"})}}));
    await(db.doc("schools/s1/parents/p3").set({{"name", "Gita"}, {"childIds", textArray({"s02"})}}));
  }
  void signIn(const QString& role = "principal") {
    addAccount(role + "@s1.in", "secret1", role, "s1");
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(role + "@s1.in", "secret1")), std::nullopt);
  }
  CommunicationService& service() { return container->read(communicationServiceProvider); }
  // Reads the server's own store instead of the service's answer, so the tests can compare what
  // was recorded with what was reported.
  QList<OutboxMessage> outbox() { return MessageOutbox(*cloudApp->serverStore()).messages("s1"); }
  // Joins kind and id, as in "staff:st1", so a parent and a staff member with equal ids could not
  // be mistaken for each other.
  static QStringList reached(const OutboxMessage& m) {
    QStringList out;
    for (const OutboxRecipient& r : m.recipients) out << r.kind + ":" + r.id;
    return out;
  }
};

TEST_F(CommunicationServiceTest, SalarySlipGoesToItsStaffMemberAlone) {
  signIn();
  // The language is a static setting that outlasts a test, and the title and body below are
  // compared with their English text.
  AppLocale::setHindi(false);
  const SendMessageResult result = await(service().sendSalarySlip("3/2026", "s1", "st1", "Staff A", 40200.6));
  EXPECT_EQ(result.sent, 1);
  const QList<OutboxMessage> sent = outbox();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].title, "Salary Slip");
  // The amount is rounded to whole rupees, 40200.6 to 40201, and written without a thousands
  // separator.
  EXPECT_EQ(sent[0].body, "Staff A — 3/2026: Net Pay ₹40201. Download from school office or email.");
  EXPECT_EQ(sent[0].channels, (QStringList{"whatsapp", "email"}));
  // The school also has st2 with a mobile number, so a message to the whole staff would show a
  // second recipient here.
  EXPECT_EQ(reached(sent[0]), QStringList{"staff:st1"});
}

TEST_F(CommunicationServiceTest, HostelAlertReachesTheStudentsGuardiansOnly) {
  signIn();
  // Two is p2 and p3, the parents whose child list holds s02. Parent p1 has only s01 and must be
  // left out.
  EXPECT_EQ(await(service().sendHostelAlert("s1", "s02", "Absent", "Binu missed roll call")).sent, 2);
  const QList<OutboxMessage> sent = outbox();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(reached(sent[0]), (QStringList{"parent:p2", "parent:p3"}));
  EXPECT_EQ(sent[0].channels, (QStringList{"sms", "whatsapp", "push"}));
}

// A message to parents is recorded with everyone it reached; a class narrows it to the parents of its
// students.
TEST_F(CommunicationServiceTest, ParentMessagesReachTheSchoolsOrTheClasssParents) {
  signIn("teacher");
  const SendMessageResult all = await(service().sendToParents("s1", "Notice", "Holiday", {MC::sms, MC::push}));
  // The embedded server reports a failed count of 0, which differs from the unset value that an
  // answer without the field gives.
  EXPECT_EQ(all, (SendMessageResult{3, "Sent", 0, {"sms", "push"}}));
  // Class_8 holds s01 alone, whose parents are p1 and p2. Class_12 has no students, so the next
  // call reaches nobody and still returns normally with 0.
  EXPECT_EQ(await(service().sendToParents("s1", "Fees", "Due", {MC::sms}, QString("Class_8"))).sent, 2);
  EXPECT_EQ(await(service().sendToParents("s1", "Fees", "Due", {MC::sms}, QString("Class_12"))).sent, 0);
  const QList<OutboxMessage> sent = outbox();
  // Three messages were asked for and two are recorded: the one for Class_12 had no recipients and
  // leaves no entry.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(reached(sent[0]), (QStringList{"parent:p1", "parent:p2", "parent:p3"}));
  EXPECT_EQ(sent[0].body, "Holiday");
  EXPECT_EQ(reached(sent[1]), (QStringList{"parent:p1", "parent:p2"}));
}

}  // namespace
