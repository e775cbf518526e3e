#pragma once

#include "core/functions/cloud_functions_service.h"
#include "features/communication/data/message_channel.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The school's messages to people, through the server's messaging callables. Nothing here raises:
// every outcome, failures included, comes back as a SendMessageResult.
class CommunicationService {
 public:
  explicit CommunicationService(CloudFunctionsService& functions) : m_functions(functions) {}

  // A message to the school's parents (only those with a child in `targetClass` when one is given), over
  // the channels in the order given; the server picks the recipients.
  QCoro::Task<SendMessageResult> sendToParents(QString schoolId, QString title, QString body,
                                               QList<MessageChannel> channels,
                                               std::optional<QString> targetClass = std::nullopt);
  // A hostel alert about one student to that student's guardians only, by SMS, WhatsApp and push. It is
  // never broadcast: without the server's personal messages nothing is sent.
  QCoro::Task<SendMessageResult> sendHostelAlert(QString schoolId, QString studentId, QString title, QString body);

  // One person's message: "staff" and a staff record's id, or "guardian" and a student's id.
  QCoro::Task<SendMessageResult> sendDirect(QString schoolId, QString title, QString body,
                                            QStringList channels, QString recipientType, QString recipientId);

  // The salary notice to the one staff member it belongs to, on WhatsApp and e-mail:
  // "<name> — <month key>: Net Pay ₹<net, no decimals>. Download from school office or email."
  QCoro::Task<SendMessageResult> sendSalarySlip(QString monthKey, QString schoolId, QString staffId,
                                                QString staffName, double netPay);
  static QString salarySlipBody(const QString& monthKey, const QString& staffName, double netPay);

 private:
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<CommunicationService> communicationServiceProvider;
