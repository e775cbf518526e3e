/*
 * Keeps sent messages in the server store and, when an operator file is set, appends them there as
 * lines of JSON. record turns a message into a stored map filed under an owner, a school or an
 * NGO; the listing methods fetch an owner's records and fromStored turns them back into messages.
 * The keys written by record and read by fromStored must therefore stay in step. The store is held
 * by reference and has to outlive the outbox.
 */
#include "core/messaging/server/message_outbox.h"

#include "core/cloud/document_reader.h"
#include "core/logging/app_logger.h"

#include "cloud/cloud_app.h"
#include "cloud/cloud_exception.h"
#include "cloud/embedded/server_store.h"
#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/private_files.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kOutbox = QStringLiteral("message_outbox");

// A school's messages are owned by its id (one path segment, so never "ngos/..."); an NGO's by "ngos/<id>".
QString outboxOwner(const OutboxMessage& m) {
  // The school wins when both ids are set. With no school and the NGO n1, the owner is "ngos/n1",
  // the same text ngoMessages builds for its lookup.
  return m.schoolId.isEmpty() ? QStringLiteral("ngos/") + m.ngoId : m.schoolId;
}

// One line of the operator's file: what to send, to whom, over which channels.
QByteArray operatorLine(const QString& id, const OutboxMessage& m) {
  QJsonArray recipients;
  for (const OutboxRecipient& r : m.recipients) {
    recipients.append(QJsonObject{{"kind", r.kind}, {"id", r.id}, {"name", r.name}, {"mobile", r.mobile},
                                  {"email", r.email}});
  }
  QJsonObject line{{"id", id},
                   {"at", kit::LocalDateTime::fromMicrosSinceEpoch(kit::Clock::instance().nowMicros()).toIso8601()},
                   {"title", m.title},
                   {"body", m.body},
                   {"channels", QJsonArray::fromStringList(m.channels)},
                   {"recipients", recipients}};
  // An absent id is left out of the line instead of being written as an empty text.
  if (!m.schoolId.isEmpty()) line.insert("schoolId", m.schoolId);
  if (!m.ngoId.isEmpty()) line.insert("ngoId", m.ngoId);
  // Compact JSON escapes line breaks inside texts, so a body of several lines still takes up one
  // line of the file, and the newline added here is what separates messages.
  return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace

MessageOutbox MessageOutbox::of(cloud::CloudApp& app) {
  cloud::ServerStore* store = app.serverStore();
  if (!store) throw cloud::CloudException(QStringLiteral("internal"), QStringLiteral("No server store"), 500);
  return MessageOutbox(*store, operatorFileOf(app));
}

QString MessageOutbox::operatorFileOf(const cloud::CloudApp& app) {
  return QDir(app.dataFolder()).filePath(QStringLiteral("outbox"));
}

// Stores first, then writes the operator's line, because the line carries the id that the store
// hands out.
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
  // Unlike the school id, which is stored even when empty, these two keys exist only when they
  // have a value.
  if (!message.ngoId.isEmpty()) doc.insert("ngoId", message.ngoId);
  if (!message.severity.isEmpty()) doc.insert("severity", message.severity);
  const QString id = m_store.add(kOutbox, outboxOwner(message), doc);
  if (!m_operatorFile.isEmpty()) {
    // A returned value means failure. It is logged and not thrown: the message is already stored,
    // so the caller still gets its id.
    if (const std::optional<QString> error = kit::privatefiles::appendPrivateFile(m_operatorFile, operatorLine(id, message)))
      AppLogger::warning(QStringLiteral("The operator's outbox misses message ") + id + QStringLiteral(": ") + *error,
                         QStringLiteral("MessageOutbox"));
  }
  return id;
}

QList<OutboxMessage> MessageOutbox::messages(const QString& schoolId) const {
  return _listed(schoolId);
}

QList<OutboxMessage> MessageOutbox::ngoMessages(const QString& ngoId) const {
  return _listed(QStringLiteral("ngos/") + ngoId);
}

QList<OutboxMessage> MessageOutbox::_listed(const QString& owner) const {
  QList<OutboxMessage> out;
  // No sorting happens here; the messages come in the order the store lists them.
  for (const cloud::ServerStore::Record& r : m_store.list(kOutbox, owner)) out << fromStored(r.id, r.data);
  return out;
}

// The reverse of record. The id comes separately because it is the store's key and not part of the
// map.
OutboxMessage MessageOutbox::fromStored(const QString& id, const cloud::Map& data) {
  const auto text = [](const cloud::Map& m, const char* key) {
    return m.value(QString::fromLatin1(key)).toString();
  };
  OutboxMessage m;
  m.id = id;
  m.schoolId = text(data, "schoolId");
  m.ngoId = text(data, "ngoId");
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
