#include "core/messaging/server/message_outbox.h"

#include "core/cloud/document_reader.h"

#include "cloud/embedded/server_store.h"

namespace {

const QString kOutbox = QStringLiteral("message_outbox");

}  // namespace

QString MessageOutbox::record(const OutboxMessage& message) {
  cloud::Array recipients;
  for (const OutboxRecipient& r : message.recipients) {
    recipients.push_back(cloud::Map{
        {"kind", r.kind}, {"id", r.id}, {"name", r.name}, {"mobile", r.mobile}, {"email", r.email}});
  }
  cloud::Map doc{{"schoolId", message.schoolId},
                       {"title", message.title},
                       {"body", message.body},
                       {"channels", textArray(message.channels)},
                       {"recipientType", message.recipientType},
                       {"recipientId", message.recipientId},
                       {"recipients", recipients},
                       {"senderUid", message.senderUid}};
  if (!message.severity.isEmpty()) doc.insert("severity", message.severity);
  return m_store.add(kOutbox, message.schoolId, doc);
}

QList<OutboxMessage> MessageOutbox::messages(const QString& schoolId) const {
  QList<OutboxMessage> out;
  for (const cloud::ServerStore::Record& r : m_store.list(kOutbox, schoolId)) out << fromStored(r.id, r.data);
  return out;
}

OutboxMessage MessageOutbox::fromStored(const QString& id, const cloud::Map& data) {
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
  m.severity = text(data, "severity");
  return m;
}
