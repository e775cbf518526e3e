/*
 * Answers the embedded backend's messaging calls in process, as coroutines that take the call
 * context and the request and give back a map. A handler first checks the ids or texts it
 * requires, then loads the caller and, where a school is concerned, tests role and reach; only
 * then does it read recipients or write. Refusals are thrown as CloudException. The sending calls
 * turn Firestore documents into outbox recipients and hand a single message to MessageOutbox, so
 * "sent" counts the people recorded. Provider accounts and push tokens go to the server store
 * instead. Nothing is kept in this code between calls.
 */
#include "core/messaging/server/embedded_messaging_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/domain/user_role.h"
#include "core/cloud/document_reader.h"
#include "core/messaging/server/message_outbox.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/server_store.h"
#include "kit/clock.h"

#include <QSet>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// Marked noreturn because callers use it as a final statement: the code after a failed check must
// not run.
[[noreturn]] void refuseMessage(const QString& why) {
  throw CloudException(QStringLiteral("permission-denied"), why, 403);
}

// A missing key and a value of another type both come back as an empty text, so callers need just
// one isEmpty test. Surrounding blanks are dropped: " s1 " gives "s1".
QString requestText(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// A document id that stays a single path segment.
bool isSegment(const QString& id) {
  // Ids are pasted into paths such as "schools/" + id + "/staff/" + id, so an id like "a/b" would
  // address a different document or collection. Empty, "." and ".." are refused for the same
  // reason.
  return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") &&
         id != QLatin1String("..");
}

// Gives a reference into the app's store, which the app keeps owning. An app without a server
// store ends the call with an "internal" error rather than a null dereference.
cloud::ServerStore& serverStoreOf(const CallContext& ctx) {
  cloud::ServerStore* store = ctx.app->serverStore();
  if (!store) throw CloudException(QStringLiteral("internal"), QStringLiteral("No server store"), 500);
  return *store;
}

// Refuses `why` unless the caller's role reaches the school (an NGO administrator: a school of their NGO).
QCoro::Task<> requireSchoolReach(const CallContext& ctx, const AppUser& caller, const QString& schoolId,
                                 QString why) {
  // Stays unset for roles other than ngoAdmin, and also when the school document does not exist,
  // so canAccessSchool can tell "not known" from an actual NGO id.
  std::optional<QString> schoolNgo;
  // Only an NGO administrator's reach depends on which NGO the school belongs to, so other roles
  // are spared the extra read.
  if (caller.role == UserRole::ngoAdmin) {
    const cloud::DocumentSnapshot school =
        co_await ctx.app->serverFirestore().doc("schools/" + schoolId).get();
    if (school.exists()) schoolNgo = DocumentReader(school.data()).text("ngoId");
  }
  // The caller's own school may be unset; it is passed as an empty text, which never equals a
  // schoolId that went through isSegment.
  if (!RoleHierarchy::canAccessSchool(caller.ngoId, caller.role, caller.storedSchoolId().value_or(QString()),
                                      schoolId, schoolNgo)) {
    refuseMessage(why);
  }
}

// The role is tested before the reach, so a caller who may not send at all is refused without the
// school being read. Being a coroutine, it holds its arguments by reference: await it at once,
// while they are alive.
QCoro::Task<> requireSender(const CallContext& ctx, const AppUser& caller, const QString& schoolId) {
  if (!UserRoleX::canSendCommunications(caller.role))
    refuseMessage(QStringLiteral("Not allowed to send messages"));
  co_await requireSchoolReach(ctx, caller, schoolId, QStringLiteral("Not allowed to send messages for this school"));
}

// Staff, parent and user documents are all read through the same three keys, "name", "mobile" and
// "email". The caller supplies the kind, since the document itself does not tell it.
OutboxRecipient recipientOf(const QString& kind, const QString& id, const Map& data) {
  const auto field = [&data](const char* key) { return data.value(QString::fromLatin1(key)).toString(); };
  return OutboxRecipient{kind, id, field("name"), field("mobile"), field("email")};
}

// Resolves a recipient type and id to people. A staff id is a direct document read and gives at
// most one entry; a guardian id is a student's, matched against the parents' "childIds", and can
// give several. An id that matches nothing gives an empty list, not an error.
QCoro::Task<QList<OutboxRecipient>> recipientsOf(cloud::Firestore& db, const QString& schoolId,
                                                 const QString& type, const QString& id) {
  QList<OutboxRecipient> out;
  const QString school = QStringLiteral("schools/") + schoolId;
  if (type == QLatin1String("staff")) {
    const cloud::DocumentSnapshot staff = co_await db.doc(school + QStringLiteral("/staff/") + id).get();
    if (staff.exists()) out << recipientOf(QStringLiteral("staff"), staff.id(), staff.data());
  } else if (type == QLatin1String("guardian")) {
    // Reads the whole parents collection and filters here, so the cost grows with the school's
    // number of parents and not with the number of matches.
    const cloud::QuerySnapshot parents = co_await db.collection(school + QStringLiteral("/parents")).get();
    for (const cloud::DocumentSnapshot& parent : parents.docs()) {
      for (const Value& child : parent.data().value(QStringLiteral("childIds")).toArray()) {
        if (child.toString() != id) continue;
        out << recipientOf(QStringLiteral("parent"), parent.id(), parent.data());
        // Stops at the first match so that a parent is added once even if the list repeats the
        // child: with "childIds" s1, s2, s1 and the id s1, one entry results.
        break;
      }
    }
  } else {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("recipientType must be \"staff\" or \"guardian\""), 400);
  }
  co_return out;
}

QCoro::Task<Map> sendDirectMessage(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = requestText(request, "schoolId");
  const QString recipientId = requestText(request, "recipientId");
  // Both ids are checked before the caller is loaded, as both can end up in a document path. The
  // recipient type is left to recipientsOf, so a caller without permission is refused before a
  // wrong type is reported.
  if (!isSegment(schoolId) || !isSegment(recipientId)) {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("schoolId and recipientId are required"), 400);
  }
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireSender(ctx, caller, schoolId);

  cloud::Firestore& db = ctx.app->serverFirestore();
  const QString recipientType = requestText(request, "recipientType");
  const QList<OutboxRecipient> recipients = co_await recipientsOf(db, schoolId, recipientType, recipientId);
  // An unmatched recipient is a normal answer with "sent" 0, and nothing is written to the outbox.
  if (recipients.isEmpty()) co_return Map{{"sent", 0}, {"message", QStringLiteral("No recipient found")}};

  OutboxMessage message;
  message.schoolId = schoolId;
  // Title and body are taken as given, without trimming or a test for emptiness.
  message.title = request.value(QStringLiteral("title")).toString();
  message.body = request.value(QStringLiteral("body")).toString();
  for (const Value& c : request.value(QStringLiteral("channels")).toArray()) {
    if (c.isString()) message.channels << c.toString();
  }
  message.recipientType = recipientType;
  message.recipientId = recipientId;
  message.recipients = recipients;
  message.senderUid = caller.uid;
  // Recording comes last, once the recipients are known, because the message stores the full list
  // of them and not just the requested id.
  MessageOutbox::of(*ctx.app).record(message);
  const int sent = static_cast<int>(recipients.size());
  co_return Map{{"sent", sent}, {"message", QStringLiteral("Sent to %1 recipient(s)").arg(sent)}};
}

// Keeps the text entries in their order and silently drops others: "sms", 5, "email" becomes
// "sms", "email". Duplicates stay.
QStringList requestChannels(const Map& request) {
  QStringList channels;
  for (const Value& c : request.value(QStringLiteral("channels")).toArray()) {
    if (c.isString()) channels << c.toString();
  }
  return channels;
}

// The school id of a request, refused unless it is one path segment.
QString requestSchool(const Map& request) {
  const QString schoolId = requestText(request, "schoolId");
  if (!isSegment(schoolId))
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("schoolId is required"), 400);
  return schoolId;
}

// The school's parents, or, with a class, those with a child in it.
QCoro::Task<QList<OutboxRecipient>> parentsOf(cloud::Firestore& db, const QString& schoolId,
                                              const std::optional<QString>& targetClass) {
  const QString school = QStringLiteral("schools/") + schoolId;
  // Ids of the students in the wanted class. It stays empty when no class is asked for, and also
  // when the class has no students, in which case no parent is reached.
  QSet<QString> children;
  if (targetClass) {
    const cloud::QuerySnapshot students =
        co_await db.collection(school + QStringLiteral("/students")).whereEqualTo("className", *targetClass).get();
    for (const cloud::DocumentSnapshot& s : students.docs()) children.insert(s.id());
  }
  QList<OutboxRecipient> out;
  const cloud::QuerySnapshot parents = co_await db.collection(school + QStringLiteral("/parents")).get();
  for (const cloud::DocumentSnapshot& parent : parents.docs()) {
    // Without a class every parent counts as reached from the start, and the loop below leaves at
    // once.
    bool reached = !targetClass;
    for (const Value& child : parent.data().value(QStringLiteral("childIds")).toArray()) {
      // This test must come before the assignment, which overwrites the flag. With b in the class
      // and "childIds" b, x, the first pass sets it to true and the second leaves before x could
      // set it back to false.
      if (reached) break;
      reached = children.contains(child.toString());
    }
    if (reached) out << recipientOf(QStringLiteral("parent"), parent.id(), parent.data());
  }
  co_return out;
}

// A message to the school's parents (of one class when "targetClass" is given); each one is recorded
// with the parents it reached, and "sent" is their number.
QCoro::Task<Map> sendParentMessage(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = requestSchool(request);
  std::optional<QString> targetClass;
  // Presence decides here, not content. A key that is there but holds no text is refused, since
  // treating it as absent would widen the message from one class to the whole school. An empty
  // text still counts as a class name, and it is not trimmed.
  if (request.contains(QStringLiteral("targetClass"))) {
    const Value v = request.value(QStringLiteral("targetClass"));
    if (!v.isString())
      throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("targetClass must be a text"), 400);
    targetClass = v.toString();
  }
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireSender(ctx, caller, schoolId);

  const QStringList channels = requestChannels(request);
  const QList<OutboxRecipient> recipients = co_await parentsOf(ctx.app->serverFirestore(), schoolId, targetClass);
  // Nothing is recorded when nobody is reached; the channels are still echoed so the answer keeps
  // its shape.
  if (recipients.isEmpty()) {
    co_return Map{{"sent", 0}, {"failed", 0}, {"message", QStringLiteral("No parents found")},
                  {"channels", textArray(channels)}};
  }
  OutboxMessage message;
  message.schoolId = schoolId;
  message.title = request.value(QStringLiteral("title")).toString();
  message.body = request.value(QStringLiteral("body")).toString();
  message.channels = channels;
  // The type keeps the two scopes apart in the outbox: "class" goes with the class name as
  // recipient id, "parents" with an empty id.
  message.recipientType = targetClass ? QStringLiteral("class") : QStringLiteral("parents");
  message.recipientId = targetClass.value_or(QString());
  message.recipients = recipients;
  message.senderUid = caller.uid;
  MessageOutbox::of(*ctx.app).record(message);
  co_return Map{{"sent", static_cast<int>(recipients.size())}, {"failed", 0}, {"channels", textArray(channels)}};
}

// Shared by the call that writes the account and the one that reads its status; both must use the
// same collection name.
const QString kAccounts = QStringLiteral("messaging_accounts");

// The school's account with the messaging provider is kept by the server alone; only the school's
// administrators (and those above them) may set it.
QCoro::Task<Map> setSchoolMessagingConfig(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = requestSchool(request);
  const QString sid = requestText(request, "twilioSid");
  const QString token = requestText(request, "twilioToken");
  if (sid.isEmpty() || token.isEmpty()) {
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("twilioSid and twilioToken are required"),
                         400);
  }
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireSender(ctx, caller, schoolId);
  // A second, separate gate: requireSender has already tested sending rights and reach to the
  // school, and setting up the account needs this right on top.
  if (!UserRoleX::canManageMessagingSetup(caller.role))
    refuseMessage(QStringLiteral("Only the school's administrators may set up messaging"));

  // Only a real boolean true switches the account on. A missing value, the number 1 or the text
  // "true" is stored as false.
  const Value enabled = request.value(QStringLiteral("enabled"));
  Map account{{"twilioSid", sid},
              {"twilioToken", token},
              {"whatsappFrom", requestText(request, "whatsappFrom")},
              {"enabled", enabled.type() == Value::Type::Boolean && enabled.toBool()},
              {"updatedBy", caller.uid},
              {"updatedAt", cloud::Timestamp{kit::Clock::instance().nowMicros()}}};
  // Optional, so an empty sender is left out of the record, whereas "whatsappFrom" is stored even
  // when empty.
  const QString smsFrom = requestText(request, "smsFrom");
  if (!smsFrom.isEmpty()) account.insert("smsFrom", smsFrom);
  // Filed under the school's id, which is the key getSchoolMessagingStatus looks up.
  serverStoreOf(ctx).put(kAccounts, schoolId, schoolId, account);
  co_return Map{{"configured", true}, {"enabled", account.value(QStringLiteral("enabled"))}};
}

// Whether the school's account is set, and its senders; never its token.
QCoro::Task<Map> getSchoolMessagingStatus(const CallContext& ctx, const Value& data) {
  const QString schoolId = requestSchool(data.toMap());
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireSender(ctx, caller, schoolId);
  // The right to send for the school is enough to see the status; the setup right is not asked
  // for.
  const std::optional<cloud::ServerStore::Record> account = serverStoreOf(ctx).get(kAccounts, schoolId);
  if (!account) co_return Map{{"configured", false}, {"enabled", false}};
  Map status{{"configured", true}, {"enabled", account->data.value(QStringLiteral("enabled")).toBool()}};
  // Fields are copied by name from this short list, so whatever else the account holds, its sid
  // and token included, stays out of the answer. Add a field here only if senders may see it. An
  // empty "whatsappFrom" is omitted.
  for (const char* key : {"whatsappFrom", "smsFrom"}) {
    const Value v = account->data.value(QString::fromLatin1(key));
    if (v.isString() && !v.toString().isEmpty()) status.insert(QString::fromLatin1(key), v);
  }
  co_return status;
}

// A camera threat for the people who answer for the school's safety: its principals and teacher
// administrators with an account that is let in. Any caller who reaches the school may raise one.
QCoro::Task<Map> sendAiSecurityAlert(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString schoolId = requestText(request, "schoolId");
  if (!isSegment(schoolId))
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("schoolId is required"), 400);
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireSchoolReach(ctx, caller, schoolId, QStringLiteral("Not allowed to raise alerts for this school"));

  // The query narrows by school alone; role and account status are judged below, document by
  // document.
  const cloud::QuerySnapshot users =
      co_await ctx.app->serverFirestore().collection("users").whereEqualTo("schoolId", schoolId).get();
  OutboxMessage message;
  for (const cloud::DocumentSnapshot& user : users.docs()) {
    const DocumentReader read(user.data());
    const UserRole role = roleFromDocument(read.text(QStringLiteral("role")));
    // Suspended, rejected and disabled accounts are not told.
    if (role != UserRole::principal && role != UserRole::teacherAdmin) continue;
    // A blank account that exists to ask isBlocked about the stored status; no other field is
    // filled in.
    AppUser account;
    account.status = UserAccountStatusX::fromFirestore(read.text(QStringLiteral("status")));
    if (account.isBlocked()) continue;
    message.recipients << recipientOf(QStringLiteral("user"), user.id(), user.data());
  }
  message.schoolId = schoolId;
  message.title = requestText(request, "title");
  message.body = request.value(QStringLiteral("message")).toString();
  for (const Value& c : request.value(QStringLiteral("channels")).toArray()) {
    if (c.isString()) message.channels << c.toString();
  }
  // Names the audience as a group, so the recipient id stays empty.
  message.recipientType = QStringLiteral("schoolAdmins");
  message.senderUid = caller.uid;
  message.severity = requestText(request, "severity");
  const int sent = static_cast<int>(message.recipients.size());
  if (sent > 0) MessageOutbox(serverStoreOf(ctx)).record(message);
  co_return Map{{"sent", sent}};
}

// The device's push token, kept by the server for the signed-in account (one device each: the latest).
QCoro::Task<Map> registerFcmToken(const CallContext& ctx, const Value& data) {
  const Map request = data.toMap();
  const QString token = requestText(request, "token");
  // Length is counted after trimming, in UTF-16 units: 4096 passes and 4097 is refused, with the
  // same error as a missing token.
  if (token.isEmpty() || token.size() > 4096)
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("token is required"), 400);
  const AppUser caller = co_await embeddedCaller(ctx);
  const Map record{{"token", token},
                   {"platform", requestText(request, "platform")},
                   {"updatedAt", cloud::Timestamp{kit::Clock::instance().nowMicros()}}};
  // The key is the uid of the loaded caller, never a value from the request, so a caller cannot
  // register a token for another account.
  serverStoreOf(ctx).put(QStringLiteral("messaging_tokens"), caller.uid, caller.uid, record);
  co_return Map{{"registered", true}};
}

}  // namespace

// Binds the call names to their handlers. The handlers are plain functions that reach the app
// through the context of each call, so registering them captures nothing.
void registerEmbeddedMessagingCallables(cloud::CloudApp& app) {
  app.functions().registerHandler("sendDirectMessage", sendDirectMessage);
  app.functions().registerHandler("sendParentMessage", sendParentMessage);
  app.functions().registerHandler("setSchoolMessagingConfig", setSchoolMessagingConfig);
  app.functions().registerHandler("getSchoolMessagingStatus", getSchoolMessagingStatus);
  app.functions().registerHandler("registerFcmToken", registerFcmToken);
  app.functions().registerHandler("sendAiSecurityAlert", sendAiSecurityAlert);
}
