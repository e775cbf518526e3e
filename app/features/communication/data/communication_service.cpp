/*
 * Turns the app's messages to people into calls on the cloud functions service. A message to
 * parents goes out as one broadcast call, while hostel alerts and salary slips go through
 * sendDirect, which names one record by recipient type and id. The result of the awaited call is
 * handed back unchanged.
 */
#include "features/communication/data/communication_service.h"

#include "core/l10n/app_locale.h"
#include "kit/format.h"

const kit::Provider<CommunicationService> communicationServiceProvider{
    "communicationServiceProvider", [](kit::Ref& ref) {
      // The service keeps a reference to the functions service, not a copy, so that object must
      // outlive it.
      return std::make_shared<CommunicationService>(ref.read(cloudFunctionsServiceProvider));
    }};

// Parameters are taken by value because a coroutine may outlive the caller's temporaries while it
// waits.
QCoro::Task<SendMessageResult> CommunicationService::sendToParents(QString schoolId, QString title, QString body,
                                                                   QList<MessageChannel> channels,
                                                                   std::optional<QString> targetClass) {
  const QStringList names = MessageChannelX::names(channels);
  co_return co_await m_functions.sendParentMessage(schoolId, title, body, names, targetClass);
}

QCoro::Task<SendMessageResult> CommunicationService::sendHostelAlert(QString schoolId, QString studentId,
                                                                     QString title, QString body) {
  const QStringList channels = MessageChannelX::names(
      {MessageChannel::sms, MessageChannel::whatsapp, MessageChannel::push});
  // The id passed is the student's, although the recipient type is "guardian".
  co_return co_await sendDirect(schoolId, title, body, channels, QStringLiteral("guardian"), studentId);
}

QCoro::Task<SendMessageResult> CommunicationService::sendDirect(QString schoolId, QString title, QString body,
                                                                QStringList channels, QString recipientType,
                                                                QString recipientId) {
  co_return co_await m_functions.sendDirectMessage(schoolId, title, body, channels, recipientType,
                                                   recipientId);
}

QString CommunicationService::salarySlipBody(const QString& monthKey, const QString& staffName,
                                             double netPay) {
  // The amount is rounded to whole rupees and printed without digit grouping: 25300.4 becomes
  // "₹25300".
  return staffName + QStringLiteral(" — ") + monthKey + QStringLiteral(": Net Pay ₹") +
         QString::number(kit::roundToInt(netPay)) + QStringLiteral(". Download from school office or email.");
}

QCoro::Task<SendMessageResult> CommunicationService::sendSalarySlip(QString monthKey, QString schoolId,
                                                                    QString staffId, QString staffName,
                                                                    double netPay) {
  // GCC 12 does not compile a braced list inside an awaited expression.
  const QStringList channels{QStringLiteral("whatsapp"), QStringLiteral("email")};
  // The title follows the app's language, while the body is the same English sentence in both.
  co_return co_await sendDirect(schoolId, ::tr("Salary Slip", "वेतन पर्ची"),
                                salarySlipBody(monthKey, staffName, netPay), channels,
                                QStringLiteral("staff"), staffId);
}
