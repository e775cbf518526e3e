#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A way a message reaches its people. The server knows a channel by its member name.
enum class MessageChannel { sms, whatsapp, email, push };

class MessageChannelX {
 public:
  // sms, whatsapp, email, push: the order of every list of channels on screen.
  static const QList<MessageChannel>& values();
  // "sms", "whatsapp", "email", "push".
  static QString name(MessageChannel channel);
  // "MessageChannel.sms" and so on.
  static QString toString(MessageChannel channel);
  static QStringList names(const QList<MessageChannel>& channels);
};
