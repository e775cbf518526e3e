#pragma once

#include "cloud/value.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace cloud {
class CloudApp;
class ServerStore;
}  // namespace cloud

// One person a message went to.
struct OutboxRecipient {
  QString kind;  // "staff", "parent" or "user" (an account)
  QString id;    // the staff or parent record's id, or the account's uid
  QString name;
  QString mobile;
  QString email;
  bool operator==(const OutboxRecipient&) const = default;
};

// One message the server handed to its delivery channels, with everyone it went to.
struct OutboxMessage {
  QString id;
  // The message belongs to its school, or, when it has none, to its NGO (a donor's documents or code).
  QString schoolId;
  QString ngoId;
  QString title;
  QString body;
  QStringList channels;
  QString recipientType;  // what the sender asked for: "staff", "guardian", ...
  QString recipientId;
  QList<OutboxRecipient> recipients;
  QString senderUid;
  QString severity{};  // a security alert's "low" .. "critical"; empty for other messages
  bool operator==(const OutboxMessage&) const = default;
};

// The embedded server's record of the messages it sent, kept in its own store, which no client reaches
// (the recipients' mobiles and addresses are in it). The channels themselves (WhatsApp, e-mail, SMS) are
// a real project's; on this backend a message counts as sent once it is recorded here, and each one is
// also added as a line of JSON to the operator's file, who hands it on.
class MessageOutbox {
 public:
  explicit MessageOutbox(cloud::ServerStore& store, QString operatorFile = {})
      : m_store(store), m_operatorFile(std::move(operatorFile)) {}
  // The outbox of the app's embedded server, with its operator's file ("outbox" in its data folder).
  static MessageOutbox of(cloud::CloudApp& app);
  static QString operatorFileOf(const cloud::CloudApp& app);

  // Records the message and gives its id.
  QString record(const OutboxMessage& message);
  // The school's messages, oldest first.
  QList<OutboxMessage> messages(const QString& schoolId) const;
  // The NGO's own messages (those of no school), oldest first.
  QList<OutboxMessage> ngoMessages(const QString& ngoId) const;

  static OutboxMessage fromStored(const QString& id, const cloud::Map& data);

 private:
  QList<OutboxMessage> _listed(const QString& owner) const;

  cloud::ServerStore& m_store;
  QString m_operatorFile;
};
