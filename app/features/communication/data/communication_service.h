#pragma once

#include "core/functions/cloud_functions_service.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// The school's messages to people, through the server's messaging callables. Nothing here raises:
// every outcome, failures included, comes back as a SendMessageResult.
class CommunicationService {
 public:
  explicit CommunicationService(CloudFunctionsService& functions) : m_functions(functions) {}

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
