/*
 * Gives message channels their fixed order and their text names. toString and names both build on
 * name, so a spelling changed there changes everywhere.
 */
#include "features/communication/data/message_channel.h"

const QList<MessageChannel>& MessageChannelX::values() {
  static const QList<MessageChannel> all{MessageChannel::sms, MessageChannel::whatsapp, MessageChannel::email,
                                         MessageChannel::push};
  return all;
}

QString MessageChannelX::name(MessageChannel channel) {
  switch (channel) {
    case MessageChannel::sms: return QStringLiteral("sms");
    case MessageChannel::whatsapp: return QStringLiteral("whatsapp");
    case MessageChannel::email: return QStringLiteral("email");
    case MessageChannel::push: return QStringLiteral("push");
  }
  // Reached only by a value outside the enum, such as a cast integer; a new member needs its own
  // case above.
  return QStringLiteral("sms");
}

QString MessageChannelX::toString(MessageChannel channel) {
  return QStringLiteral("MessageChannel.") + name(channel);
}

QStringList MessageChannelX::names(const QList<MessageChannel>& channels) {
  QStringList out;
  for (MessageChannel c : channels) out << name(c);
  return out;
}
