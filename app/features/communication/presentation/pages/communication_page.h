#pragma once

#include "features/communication/data/message_channel.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class CommonPrimaryButton;
class QCheckBox;
class TextArea;
class TextField;

namespace kit {
class ProviderContainer;
}

// One message to every parent of the school ("/communication"), over the channels ticked, through the
// messaging service; quick templates fill title and message. The school is the effective one (the
// user's own, else "school_001"). Who may not send sees only "Permission denied".
class CommunicationPage : public QWidget {
  Q_OBJECT
 public:
  explicit CommunicationPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  const QString& schoolId() const { return m_schoolId; }
  // Null on the page of one who may not send.
  TextField* titleField() const { return m_title; }
  TextArea* messageField() const { return m_message; }
  CommonPrimaryButton* sendButton() const { return m_send; }
  QCheckBox* channelBox(MessageChannel channel) const { return m_boxes.value(channel); }
  // The ticked channels in the order they were ticked.
  const QList<MessageChannel>& selectedChannels() const { return m_channels; }
  bool isSending() const { return m_sending; }

  // Fills title and message from the quick template of that label ("Exam Reminder", ...).
  void applyTemplate(const QString& label);
  // As the send button does; nothing for a message of blanks or while a send runs.
  void send();

 private:
  void _buildDenied();
  void _build();
  void _toggle(MessageChannel channel, bool on);
  void _refreshButton();
  static QCoro::Task<> _runSend(QPointer<CommunicationPage> page, QString title, QString body,
                                QList<MessageChannel> channels);

  kit::ProviderContainer& m_container;
  QString m_schoolId;
  TextField* m_title = nullptr;
  TextArea* m_message = nullptr;
  CommonPrimaryButton* m_send = nullptr;
  QMap<MessageChannel, QCheckBox*> m_boxes;
  QList<MessageChannel> m_channels{MessageChannel::push, MessageChannel::sms};
  bool m_sending = false;
};
