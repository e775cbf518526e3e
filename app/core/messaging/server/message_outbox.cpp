#include "core/messaging/server/message_outbox.h"

#include "core/cloud/document_reader.h"

#include "cloud/firestore.h"

namespace {

cloud::CollectionReference outboxOf(cloud::Firestore& db, const QString& schoolId) {
  return db.collection(QStringLiteral("schools/") + schoolId + QStringLiteral("/message_outbox"));
}

}  // namespace

QCoro::Task<QString> MessageOutbox::record(OutboxMessage message) {
  cloud::Array recipients;
  for (const OutboxRecipient& r : message.recipients) {
    recipients.push_back(cloud::Map{
        {"kind", r.kind}, {"id", r.id}, {"name", r.name}, {"mobile", r.mobile}, {"email", r.email}});
  }
  const cloud::Map doc{{"schoolId", message.schoolId},
                       {"title", message.title},
                       {"body", message.body},
                       {"channels", textArray(message.channels)},
                       {"recipientType", message.recipientType},
                       {"recipientId", message.recipientId},
                       {"recipients", recipients},
                       {"senderUid", message.senderUid},
                       {"createdAt", cloud::FieldValue::serverTimestamp()}};
  const cloud::DocumentReference ref = co_await outboxOf(m_db, message.schoolId).add(doc);
  co_return ref.id();
}

QCoro::Task<QList<OutboxMessage>> MessageOutbox::messages(QString schoolId) const {
  const cloud::QuerySnapshot snap =
      co_await outboxOf(m_db, schoolId).orderBy(QStringLiteral("createdAt")).get();
  QList<OutboxMessage> out;
  for (const cloud::DocumentSnapshot& doc : snap.docs()) out << fromFirestore(doc.id(), doc.data());
  co_return out;
}

OutboxMessage MessageOutbox::fromFirestore(const QString& id, const cloud::Map& data) {
  const auto text = [](const cloud::Map& m, const char* key) {
    return m.value(QString::fromLatin1(key)).toString();
  };
  OutboxMessage m;
  m.id = id;
  m.schoolId = text(data, "schoolId");
  m.title = text(data, "title");
  m.body = text(data, "body");
  for (const cloud::Value& c : data.value(QStringLiteral("channels")).toArray()) m.channels << c.toString();
  m.recipientType = text(data, "recipientType");
  m.recipientId = text(data, "recipientId");
  for (const cloud::Value& v : data.value(QStringLiteral("recipients")).toArray()) {
    const cloud::Map r = v.toMap();
    m.recipients << OutboxRecipient{text(r, "kind"), text(r, "id"), text(r, "name"), text(r, "mobile"),
                                    text(r, "email")};
  }
  m.senderUid = text(data, "senderUid");
  return m;
}
