// The embedded "sendDirectMessage": who may send, whom a message reaches, and the outbox record.
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/messaging/server/message_outbox.h"

#include "cloud/embedded/server_store.h"

#include "support/app_test_device.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class DirectMessageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    cloud::Firestore& db = cloudApp->serverFirestore();
    await(db.doc("schools/s1").set({{"name", "Rampur"}, {"ngoId", "n1"}}));
    await(db.doc("schools/s1/staff/t1").set({{"name", "Asha"}, {"mobile", "9800000001"}}));
    await(db.doc("schools/s1/parents/p1").set({{"name", "Ramesh"}, {"childIds", textArray({"st1", "st2"})}}));
    await(db.doc("schools/s1/parents/p2").set({{"name", "Sita"}, {"childIds", textArray({"st1"})}}));
    await(db.doc("schools/s1/parents/p3").set({{"name", "Other"}, {"childIds", textArray({"st3"})}}));
  }

  SendMessageResult send(const QString& type, const QString& id, const QString& school = "s1") {
    return await(container->read(cloudFunctionsServiceProvider)
                     .sendDirectMessage(school, "Title", "Body", {"sms"}, type, id));
  }
  void signInAs(const QString& role, const QString& school, const QString& email, const QString& ngo = {}) {
    const QString uid = addAccount(email, "secret1", role, school);
    if (!ngo.isEmpty()) {
      await(
          cloudApp->serverFirestore().doc("users/" + uid).set({{"ngoId", ngo}}, cloud::SetOptions::merged()));
      cloudApp->identityAdmin()->setCustomClaims(
          uid, claimsForProfile(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data()));
    }
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  QList<OutboxMessage> outbox() { return MessageOutbox(*cloudApp->serverStore()).messages("s1"); }
};

TEST_F(DirectMessageTest, ReachesTheOneStaffMemberOrTheStudentsGuardians) {
  signInAs("teacher", "s1", "t@s1.in");
  EXPECT_EQ(send("staff", "t1").sent, 1);
  EXPECT_EQ(send("guardian", "st1").sent, 2);
  EXPECT_EQ(send("staff", "nobody").sent, 0);
  EXPECT_EQ(send("guardian", "st9").sent, 0);
  const SendMessageResult badKind = send("everyone", "t1");
  EXPECT_EQ(badKind.sent, 0);
  EXPECT_TRUE(badKind.message.contains("recipientType")) << badKind.message.toStdString();

  const QList<OutboxMessage> sent = outbox();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].recipientType, "staff");
  EXPECT_EQ(sent[0].recipients.size(), 1);
  EXPECT_EQ(sent[0].recipients[0].name, "Asha");
  EXPECT_EQ(sent[0].recipients[0].mobile, "9800000001");
  QStringList guardians;
  for (const OutboxRecipient& r : sent[1].recipients) guardians << r.kind + ":" + r.id;
  EXPECT_EQ(guardians, (QStringList{"parent:p1", "parent:p2"}));
  EXPECT_EQ(sent[1].title, "Title");
  EXPECT_EQ(sent[1].channels, QStringList{"sms"});
}

// The outbox holds every recipient's mobile and address: it is no document, so no document read reaches
// it, not even one of the server's own client, which no rule binds.
TEST_F(DirectMessageTest, TheOutboxIsOutOfEveryDocumentReadersReach) {
  signInAs("principal", "s1", "p@s1.in");
  ASSERT_EQ(send("staff", "t1").sent, 1);
  ASSERT_EQ(outbox().size(), 1);
  cloud::Firestore& server = cloudApp->serverFirestore();
  EXPECT_TRUE(await(server.collection("schools/s1/message_outbox").get()).empty());
  EXPECT_TRUE(await(server.collectionGroup("message_outbox").get()).empty());
  EXPECT_FALSE(cloudApp->storedDocument("schools/s1/message_outbox/" + outbox().front().id));
}

// A push token is a secret of the server's: kept in its own store for the account that sent it, and
// in no document.
TEST_F(DirectMessageTest, APushTokenIsKeptByTheServerForTheSignedInAccountOnly) {
  CloudFunctionsService& functions = container->read(cloudFunctionsServiceProvider);
  await(functions.registerFcmToken("tok-signed-out", "desktop"));
  signInAs("teacher", "s1", "t@s1.in");
  const QString uid = cloudApp->auth().currentUser()->uid;
  await(functions.registerFcmToken("tok-1", "desktop"));
  await(functions.registerFcmToken("tok-2", "desktop"));
  const std::optional<cloud::ServerStore::Record> kept = cloudApp->serverStore()->get("messaging_tokens", uid);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data.value("token").toString(), "tok-2");
  EXPECT_EQ(kept->data.value("platform").toString(), "desktop");
  EXPECT_EQ(cloudApp->serverStore()->list("messaging_tokens", "").size(), 0u);
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().contains("fcmToken"));
}

TEST_F(DirectMessageTest, RefusesWhoMayNotSendOrNotReachTheSchool) {
  const struct {
    const char* role;
    const char* school;
    const char* ngo;
    bool allowed;
  } cases[] = {
      {"principal", "s1", "", true}, {"principal", "s2", "", false}, {"parent", "s1", "", false},
      {"student", "s1", "", false},  {"ngoAdmin", "", "n1", true},   {"ngoAdmin", "", "n2", false},
      {"superAdmin", "", "", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    signInAs(c.role, c.school, QStringLiteral("u%1@x.in").arg(n++), c.ngo);
    const SendMessageResult result = send("staff", "t1");
    EXPECT_EQ(result.sent, c.allowed ? 1 : 0)
        << c.role << " " << c.school << " " << c.ngo << ": " << result.message.toStdString();
    await(container->read(authSessionProvider).signOut());
  }
  EXPECT_EQ(outbox().size(), 3);
  // Nobody signed in: nothing is asked.
  EXPECT_EQ(send("staff", "t1").sent, 0);
  // An id that names another path is refused.
  signInAs("principal", "s1", "p@s1.in");
  EXPECT_EQ(send("staff", "../../s2/staff/t1").sent, 0);
  EXPECT_EQ(outbox().size(), 3);
}

}  // namespace
