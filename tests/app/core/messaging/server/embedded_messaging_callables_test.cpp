// The embedded messaging callables: who may send, whom a message reaches, the outbox record and the
// school's messaging account.
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"
#include "core/messaging/server/message_outbox.h"

#include "cloud/embedded/server_store.h"

#include "cloud/cloud_exception.h"

#include "support/app_test_device.h"
#include "support/file_modes.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using namespace lumora::test;

// Seeds school s1, belonging to NGO n1, with one staff member and three parents, then sends
// through the callable as whichever account is signed in. Parents p1 and p2 share the child st1
// while p3 has only st3, so a guardian message for st1 has two recipients and one that must be
// left out. The tests look at results on the server's side, not only at the answer the client
// gets.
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
    // The order matters: the account comes first, then its NGO is merged into the profile, then
    // the claims are computed from the profile as read back. Computing them earlier would leave
    // the NGO out, and signing in last lets the session start with the finished claims.
    const QString uid = addAccount(email, "secret1", role, school);
    if (!ngo.isEmpty()) {
      await(
          cloudApp->serverFirestore().doc("users/" + uid).set({{"ngoId", ngo}}, cloud::SetOptions::merged()));
      cloudApp->identityAdmin()->setCustomClaims(
          uid, claimsForProfile(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data()));
    }
    // signIn answers with an optional error, so an empty optional means success.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  // Reads the server's store anew on each call, so the list shows what was really recorded for s1.
  QList<OutboxMessage> outbox() { return MessageOutbox(*cloudApp->serverStore()).messages("s1"); }
};

TEST_F(DirectMessageTest, ReachesTheOneStaffMemberOrTheStudentsGuardians) {
  signInAs("teacher", "s1", "t@s1.in");
  EXPECT_EQ(send("staff", "t1").sent, 1);
  // p1 and p2 both list st1 among their children, p3 does not, hence 2.
  EXPECT_EQ(send("guardian", "st1").sent, 2);
  EXPECT_EQ(send("staff", "nobody").sent, 0);
  EXPECT_EQ(send("guardian", "st9").sent, 0);
  // An unknown recipient type comes back as a result with 0 sent and a message naming the field,
  // not as an exception.
  const SendMessageResult badKind = send("everyone", "t1");
  EXPECT_EQ(badKind.sent, 0);
  EXPECT_TRUE(badKind.message.contains("recipientType")) << badKind.message.toStdString();

  const QList<OutboxMessage> sent = outbox();
  // Five sends were made but only two reached anyone; the others must leave no record at all.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].recipientType, "staff");
  EXPECT_EQ(sent[0].recipients.size(), 1);
  EXPECT_EQ(sent[0].recipients[0].name, "Asha");
  EXPECT_EQ(sent[0].recipients[0].mobile, "9800000001");
  QStringList guardians;
  for (const OutboxRecipient& r : sent[1].recipients) guardians << r.kind + ":" + r.id;
  // The kind stored for a guardian is "parent", although the request said "guardian".
  EXPECT_EQ(guardians, (QStringList{"parent:p1", "parent:p2"}));
  EXPECT_EQ(sent[1].title, "Title");
  EXPECT_EQ(sent[1].channels, QStringList{"sms"});
}

// The outbox holds every recipient's mobile and address: it is no document, so no document read reaches
// it, not even one of the server's own client, which no rule binds.
TEST_F(DirectMessageTest, TheOutboxIsOutOfEveryDocumentReadersReach) {
  signInAs("principal", "s1", "p@s1.in");
  // A real message is recorded first, so the empty reads below cannot pass merely because there
  // was nothing to find.
  ASSERT_EQ(send("staff", "t1").sent, 1);
  ASSERT_EQ(outbox().size(), 1);
  cloud::Firestore& server = cloudApp->serverFirestore();
  EXPECT_TRUE(await(server.collection("schools/s1/message_outbox").get()).empty());
  EXPECT_TRUE(await(server.collectionGroup("message_outbox").get()).empty());
  // Asks for the id of the record that does exist, so a wrong id cannot explain the missing
  // document.
  EXPECT_FALSE(cloudApp->storedDocument("schools/s1/message_outbox/" + outbox().front().id));
}

// A push token is a secret of the server's: kept in its own store for the account that sent it, and
// in no document.
TEST_F(DirectMessageTest, APushTokenIsKeptByTheServerForTheSignedInAccountOnly) {
  CloudFunctionsService& functions = container->read(cloudFunctionsServiceProvider);
  // Registering while signed out must complete without throwing, since an exception here would end
  // the test.
  await(functions.registerFcmToken("tok-signed-out", "desktop"));
  signInAs("teacher", "s1", "t@s1.in");
  const QString uid = cloudApp->auth().currentUser()->uid;
  await(functions.registerFcmToken("tok-1", "desktop"));
  await(functions.registerFcmToken("tok-2", "desktop"));
  // The record is keyed by the account's uid, so there is one token per account and the second
  // registration replaces the first: "tok-2" is left, not "tok-1".
  const std::optional<cloud::ServerStore::Record> kept = cloudApp->serverStore()->get("messaging_tokens", uid);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->data.value("token").toString(), "tok-2");
  EXPECT_EQ(kept->data.value("platform").toString(), "desktop");
  EXPECT_EQ(cloudApp->serverStore()->list("messaging_tokens", "").size(), 0u);
  EXPECT_FALSE(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().contains("fcmToken"));
}

TEST_F(DirectMessageTest, RefusesWhoMayNotSendOrNotReachTheSchool) {
  // A principal is bound to the school and an NGO administrator to the school's NGO: n1 passes
  // because the seed puts s1 under n1, n2 does not. The super administrator needs neither, while
  // parents and students are refused even in their own school.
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
    // The running number gives each round its own account, and the sign-out at the end of the
    // round keeps one role's session from carrying into the next.
    signInAs(c.role, c.school, QStringLiteral("u%1@x.in").arg(n++), c.ngo);
    const SendMessageResult result = send("staff", "t1");
    EXPECT_EQ(result.sent, c.allowed ? 1 : 0)
        << c.role << " " << c.school << " " << c.ngo << ": " << result.message.toStdString();
    await(container->read(authSessionProvider).signOut());
  }
  // Three rows of the table are allowed (principal of s1, administrator of n1, super
  // administrator), and the refused ones leave nothing behind.
  EXPECT_EQ(outbox().size(), 3);
  // Nobody signed in: nothing is asked.
  EXPECT_EQ(send("staff", "t1").sent, 0);
  // An id that names another path is refused.
  signInAs("principal", "s1", "p@s1.in");
  EXPECT_EQ(send("staff", "../../s2/staff/t1").sent, 0);
  // Still three: neither the signed-out attempt nor the id with path steps added a record.
  EXPECT_EQ(outbox().size(), 3);
}

}  // namespace

namespace {

using namespace lumora::test;

// The embedded "sendParentMessage", "setSchoolMessagingConfig" and "getSchoolMessagingStatus": who may
// ask, what is refused, and what the server keeps for itself.
class SchoolMessagingTest : public DirectMessageTest {
 protected:
  // The callable's refusal code, or "" when it answered.
  QString refusal(const QString& name, const QVariantMap& request) {
    // Goes by the callable's name with a raw map, so a test can send fields that are missing or
    // malformed. Only CallableException becomes a code; any other exception passes through and
    // fails the test.
    try {
      await(container->read(cloudFunctionsServiceProvider)._callCallable(name, request));
    } catch (const CallableException& e) {
      return e.code();
    }
    return {};
  }
  // A complete request that the tests spoil one field at a time, so a refusal can be traced to
  // that field.
  static QVariantMap account(const QString& school = "s1") {
    return {{"schoolId", school},    {"twilioSid", "AC123"}, {"twilioToken", "tok-secret"},
            {"whatsappFrom", "whatsapp:+14155238886"}, {"enabled", false}};
  }
  std::optional<cloud::ServerStore::Record> storedAccount(const QString& school = "s1") {
    return cloudApp->serverStore()->get("messaging_accounts", school);
  }
};

TEST_F(SchoolMessagingTest, ParentMessagesAreRefusedToWhoMayNotSendAndToBadSchoolIds) {
  const struct {
    const char* role;
    const char* school;
    const char* asked;
    const char* code;
  } cases[] = {
      {"parent", "s1", "s1", "permission-denied"},     {"student", "s1", "s1", "permission-denied"},
      {"principal", "s2", "s1", "permission-denied"},  {"principal", "s1", "../s2", "invalid-argument"},
      {"principal", "s1", "", "invalid-argument"},     {"teacher", "s1", "s1", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    signInAs(c.role, c.school, QStringLiteral("pm%1@x.in").arg(n++));
    // A school id that is empty or holds path steps is an invalid argument even from a principal,
    // while a well-formed id of a school that isn't the caller's own is a matter of permission.
    EXPECT_EQ(refusal("sendParentMessage", {{"schoolId", c.asked}, {"title", "T"}, {"body", "B"},
                                            {"channels", QStringList{"sms"}}}),
              c.code)
        << c.role << " of " << c.school << " asking for " << c.asked;
    await(container->read(authSessionProvider).signOut());
  }
  // Only the teacher's row expects an answer, so exactly one record may exist after six requests.
  ASSERT_EQ(outbox().size(), 1);
  // All three seeded parents are addressed, and p1 counts once despite having two children there.
  EXPECT_EQ(outbox().front().recipients.size(), 3);
}

// The account is the server's alone: kept by the school's administrators, refused to a teacher and to
// a request without SID or token, and never answered back with its token.
TEST_F(SchoolMessagingTest, TheAccountIsKeptByTheServerForTheSchoolsAdministratorsOnly) {
  signInAs("teacher", "s1", "t@s1.in");
  EXPECT_EQ(refusal("setSchoolMessagingConfig", account()), "permission-denied");
  EXPECT_FALSE(storedAccount());
  // A teacher may ask for the status but may not set the account.
  EXPECT_EQ(refusal("getSchoolMessagingStatus", {{"schoolId", "s1"}}), "");
  await(container->read(authSessionProvider).signOut());

  signInAs("principal", "s1", "p@s1.in");
  for (const char* missing : {"twilioSid", "twilioToken"}) {
    QVariantMap request = account();
    // Blanks count as missing, so a value of spaces must not pass for a SID or token.
    request.insert(missing, "  ");
    EXPECT_EQ(refusal("setSchoolMessagingConfig", request), "invalid-argument") << missing;
  }
  // The first id is refused for its form, the second for belonging to another school; the code
  // tells the two apart.
  EXPECT_EQ(refusal("setSchoolMessagingConfig", account("s1/../s2")), "invalid-argument");
  EXPECT_EQ(refusal("setSchoolMessagingConfig", account("s2")), "permission-denied");
  EXPECT_FALSE(storedAccount());

  CloudFunctionsService& functions = container->read(cloudFunctionsServiceProvider);
  // A school without an account gets a plain answer with both flags false, not an error.
  EXPECT_EQ(await(functions.getSchoolMessagingStatus("s1")), (QVariantMap{{"configured", false}, {"enabled", false}}));
  ASSERT_TRUE(await(functions.setSchoolMessagingConfig("s1", "AC123", "tok-secret", "whatsapp:+1415", std::nullopt, false)));
  ASSERT_TRUE(storedAccount());
  EXPECT_EQ(storedAccount()->data.value("twilioToken").toString(), "tok-secret");
  // The sender passed as std::nullopt is left out of the record altogether, not stored as an empty
  // value.
  EXPECT_FALSE(storedAccount()->data.contains("smsFrom"));
  const QVariantMap status = await(functions.getSchoolMessagingStatus("s1"));
  // Comparing the whole map also proves that neither the SID nor the token is in the answer; a
  // check of single keys would miss an added one.
  EXPECT_EQ(status, (QVariantMap{{"configured", true}, {"enabled", false}, {"whatsappFrom", "whatsapp:+1415"}}));
  // The token is in no document either.
  for (const auto& [id, fields] : cloudApp->storedCollection("schools/s1/school_config"))
    EXPECT_FALSE(fields.contains("twilioToken")) << id.toStdString();
}

// Neither the outbox nor the account is a document: no query of a signed-in parent or teacher reaches
// them, and the operator's copy of every message is a file for this machine's user alone.
TEST_F(SchoolMessagingTest, OutboxAndAccountAreOutOfReachAndTheOperatorsFileIsPrivate) {
  signInAs("principal", "s1", "p@s1.in");
  CloudFunctionsService& functions = container->read(cloudFunctionsServiceProvider);
  ASSERT_TRUE(await(functions.setSchoolMessagingConfig("s1", "AC123", "tok-secret", "w", QString("+1555"), true)));
  // Three parents for the school-wide message and one staff member for the next, which makes two
  // records in the operator's file.
  ASSERT_EQ(await(functions.sendParentMessage("s1", "Holiday", "Tomorrow", {"sms"})).sent, 3);
  ASSERT_EQ(send("staff", "t1").sent, 1);
  await(container->read(authSessionProvider).signOut());

  int n = 0;
  for (const char* role : {"parent", "teacher"}) {
    signInAs(role, "s1", QStringLiteral("r%1@s1.in").arg(n++));
    cloud::Firestore& db = cloudApp->firestore();
    for (const QString path : {"schools/s1/message_outbox", "schools/s1/messaging_accounts", "message_outbox",
                               "messaging_accounts"}) {
      // A query may either come back empty or be refused with permission-denied; both count as out
      // of reach, and only a returned document fails the check.
      bool reached = false;
      try {
        reached = !await(db.collection(path).get()).empty();
      } catch (const cloud::CloudException& e) {
        EXPECT_EQ(e.code(), "permission-denied") << role << " " << path.toStdString();
      }
      EXPECT_FALSE(reached) << role << " " << path.toStdString();
    }
    await(container->read(authSessionProvider).signOut());
  }

  const QString file = MessageOutbox::operatorFileOf(*cloudApp);
  // Octal 0600 lets the owner read and write and gives group and others nothing, which matters
  // because the file holds names and mobile numbers.
  EXPECT_EQ(modeOf(file), 0600);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  // The file has one JSON record per line; trimming drops the final line break, which would
  // otherwise add an empty last piece to the split.
  const QList<QByteArray> lines = written.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  // Lines follow the order of sending: the holiday message first, then the one to the staff
  // member, known by the mobile number.
  EXPECT_TRUE(lines[0].contains("\"title\":\"Holiday\"")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains("9800000001")) << lines[1].toStdString();
  // The token was stored for this same school just before, so the search would find it if sending
  // copied the account into the file.
  EXPECT_FALSE(written.contains("tok-secret"));
}

// Messages of an NGO (a donor's documents or code) have an outbox of their own, apart from any school's.
TEST_F(SchoolMessagingTest, AnNgosMessagesAreKeptApartFromTheSchools) {
  MessageOutbox outboxOfServer = MessageOutbox::of(*cloudApp);
  OutboxMessage donor;
  // Only the NGO is set and no school, which is what files the message under the NGO.
  donor.ngoId = "ngo_001";
  donor.title = "Receipt";
  donor.recipients << OutboxRecipient{"donor", "d1", "Asha", "9811111111", "asha@mail.in"};
  const QString id = outboxOfServer.record(donor);
  const QList<OutboxMessage> kept = outboxOfServer.ngoMessages("ngo_001");
  ASSERT_EQ(kept.size(), 1);
  // record returns the id under which the message can be found again.
  EXPECT_EQ(kept[0].id, id);
  EXPECT_EQ(kept[0].ngoId, "ngo_001");
  // The NGO's id used as a school id finds nothing, so the two kinds of outbox cannot be mixed up
  // by equal ids.
  EXPECT_TRUE(outboxOfServer.messages("ngo_001").isEmpty());
  EXPECT_TRUE(outboxOfServer.messages("").isEmpty());
}

}  // namespace
