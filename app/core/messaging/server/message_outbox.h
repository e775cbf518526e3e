#pragma once

#include "cloud/value.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace cloud {
class Firestore;
}

// One person a message went to.
struct OutboxRecipient {
  QString kind;  // "staff" or "parent"
  QString id;    // the staff or parent record's id
  QString name;
  QString mobile;
  QString email;
  bool operator==(const OutboxRecipient&) const = default;
};

// One message the server handed to its delivery channels, with everyone it went to.
struct OutboxMessage {
  QString id;
  QString schoolId;
  QString title;
  QString body;
  QStringList channels;
  QString recipientType;  // what the sender asked for: "staff", "guardian", ...
  QString recipientId;
  QList<OutboxRecipient> recipients;
  QString senderUid;
  bool operator==(const OutboxMessage&) const = default;
};

// The embedded server's record of the messages it sent ("message_outbox" below the school's document),
// written and read with the server's own access. The channels themselves (WhatsApp, e-mail, SMS) are a
// real project's; on this backend a message counts as sent once it is recorded here.
class MessageOutbox {
 public:
  explicit MessageOutbox(cloud::Firestore& db) : m_db(db) {}

  // Records the message and gives its document id.
  QCoro::Task<QString> record(OutboxMessage message);
  // The school's messages, oldest first.
  QCoro::Task<QList<OutboxMessage>> messages(QString schoolId) const;

  static OutboxMessage fromFirestore(const QString& id, const cloud::Map& data);

 private:
  cloud::Firestore& m_db;
};
