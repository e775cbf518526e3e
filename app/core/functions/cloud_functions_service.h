#pragma once

#include "kit/provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace cloud {
class CloudApp;
class Map;
}  // namespace cloud

// A failed callable, with the text callers show ("<name> failed: <message>"). An answered error keeps
// the service's code and HTTP status; a call that was never sent (nobody signed in) has neither.
class CallableException : public std::runtime_error {
 public:
  explicit CallableException(const QString& message, QString code = {}, int httpStatus = 0, bool sent = false)
      : std::runtime_error(message.toStdString()),
        m_message(message),
        m_code(std::move(code)),
        m_httpStatus(httpStatus),
        m_sent(sent) {}
  const QString& message() const { return m_message; }
  const QString& code() const { return m_code; }
  int httpStatus() const { return m_httpStatus; }
  // False when the request never left this program.
  bool sent() const { return m_sent; }

 private:
  QString m_message;
  QString m_code;
  int m_httpStatus;
  bool m_sent;
};

// The outcome of one send: how many messages went out, how many failed (when the server says), its
// message and the channels it used.
struct SendMessageResult {
  int sent = 0;
  QString message;
  std::optional<int> failed = std::nullopt;
  QStringList channels = {};
  bool operator==(const SendMessageResult&) const = default;
};

// The one client of the server's callable functions. Each method is one callable: it packs
// its request, sends it and hands back the answer, a typed result or its fixed failure value.
class CloudFunctionsService {
 public:
  static constexpr int kTimeoutMs = 30'000;

  explicit CloudFunctionsService(cloud::CloudApp& app) : m_app(app) {}

  // Signed-in calls; fail "Login required (no ID token)" without sending when nobody is signed in.
  QCoro::Task<QVariantMap> _callCallable(QString name, QVariantMap request);
  // Calls that run before anyone signs in: no identity is sent.
  QCoro::Task<QVariantMap> _callPublicCallable(QString name, QVariantMap request);
  // Calls that go with the identity when someone is signed in, publicly otherwise (donors).
  QCoro::Task<QVariantMap> _callOptionalIdentity(QString name, QVariantMap request);

  // Asks the server to set the account's claims from what an administrator decided; false (and a
  // warning in the log) when the server could not, so a caller can say the change is not in force yet.
  QCoro::Task<bool> syncUserClaims(QString uid);
  QCoro::Task<> sendTempAccessNotification(QString schoolId, QString grantId);
  QCoro::Task<QVariantMap> deleteUserByEmail(QString email);
  QCoro::Task<QVariantMap> deleteUserAccount(QString uid);
  QCoro::Task<QVariantMap> cleanupOrphanUsers();
  QCoro::Task<QVariantMap> createTeacherAccount(QString name, QString email,
                                                std::optional<QString> subject = {});
  QCoro::Task<QVariantMap> repairPrincipalAccount(QString schoolId);
  QCoro::Task<QVariantMap> resolveLoginEmail(QString mobile);
  QCoro::Task<QVariantMap> releaseOrphanEmail(QString email);
  QCoro::Task<> registerFcmToken(QString token, QString platform);
  QCoro::Task<QVariantMap> createSchoolWithPrincipal(QString schoolCode, QString schoolId,
                                                     QString principalLoginId, QString principalEmail,
                                                     QString temporaryPassword, QVariantMap schoolData);
  QCoro::Task<QVariantMap> deleteSchoolCompletely(QString schoolId);
  QCoro::Task<QVariantMap> ensureSchoolLoginCode(QString schoolId);
  QCoro::Task<QVariantMap> triggerSchoolBackup(QString schoolId);
  QCoro::Task<QVariantMap> validateBulkImport(QString schoolId, QVariantList rows);
  QCoro::Task<QVariantMap> validateStaffBulkImport(QString schoolId, QVariantList rows);
  QCoro::Task<QVariantMap> validateParentBulkImport(QString schoolId, QVariantList rows);
  QCoro::Task<QVariantMap> provisionBulkImportLogins(QString schoolId, QVariantList students);
  QCoro::Task<QVariantMap> provisionStaffBulkImportLogins(QString schoolId, QVariantList staff);
  QCoro::Task<QVariantMap> provisionParentBulkImportLogins(QString schoolId, QVariantList parents);
  QCoro::Task<> rollbackBulkImport(QString schoolId, QString batchId);
  QCoro::Task<> rollbackStaffBulkImport(QString schoolId, QString batchId);
  QCoro::Task<> rollbackParentBulkImport(QString schoolId, QString batchId);
  QCoro::Task<SendMessageResult> sendParentMessage(QString schoolId, QString title, QString body,
                                                   QStringList channels,
                                                   std::optional<QString> targetClass = {});
  // One person's message: "staff" and a staff record's id, or "guardian" and a student's id (that
  // student's guardians). Never raises; answered as sendParentMessage.
  QCoro::Task<SendMessageResult> sendDirectMessage(QString schoolId, QString title, QString body,
                                                   QStringList channels, QString recipientType,
                                                   QString recipientId);
  QCoro::Task<QVariantMap> getSchoolMessagingStatus(QString schoolId);
  QCoro::Task<bool> setSchoolMessagingConfig(QString schoolId, QString twilioSid, QString twilioToken,
                                             QString whatsappFrom, std::optional<QString> smsFrom,
                                             bool enabled);
  // The alert to the school's authorised people over push, SMS, WhatsApp and e-mail; false when the
  // server did not take it (never raises).
  QCoro::Task<bool> sendAiSecurityAlert(QString schoolId, QString title, QString message, QString severity);
  QCoro::Task<QString> uploadBrandingAsset(QString ownerPath, QString key, QString base64,
                                           QString contentType);
  QCoro::Task<bool> uploadGalleryPhoto(QString schoolId, QString base64, QString caption, QString album);
  QCoro::Task<bool> updateGalleryPhotoCaption(QString schoolId, QString photoId, QString caption,
                                              QString album);
  QCoro::Task<bool> deleteGalleryPhoto(QString schoolId, QString photoId);
  // The server's answer ({"orderId", "demo"}); a failed call fails the task.
  QCoro::Task<QVariantMap> createDonationOrder(double amount, QString category, QString paymentMethod,
                                               std::optional<QString> campaignId = {},
                                               std::optional<QString> schoolId = {});
  QCoro::Task<QVariantMap> verifyDonationPayment(QString orderId, QString paymentId);
  QCoro::Task<QVariantMap> autoReconcilePayment(QVariantMap request);
  // Hands a payment gateway's key secret to the server, which keeps it out of every client-readable
  // document; a refusal or failure raises (the secret is then not stored).
  QCoro::Task<> setGatewaySecret(QString tenantType, QString tenantId, QString provider, QString keySecret);
  QCoro::Task<> deliverDonationDocuments(QString receiptNumber, QString donorEmail, QString donorMobile,
                                         QString thankYouMessage, QString impactMessage);
  // {"success", "channel", "contact" (masked)}; a failed call answers {"success": false}, with "notFound"
  // true when the server knows no donation of the receipt number.
  QCoro::Task<QVariantMap> sendDonationOtp(std::optional<QString> contact, QString channel,
                                           std::optional<QString> receiptNumber = {});
  // {"success", "donations"}: on the right code, the donations of that contact (donor_copy's form); a
  // failed call answers {"success": false}.
  QCoro::Task<QVariantMap> verifyDonationOtp(QString contact, QString otp);
  // The code sent for a receipt number, checked without the contact (the page never learns it); on the
  // right code the answer's "donations" holds that one donation.
  QCoro::Task<QVariantMap> verifyReceiptOtp(QString receiptNumber, QString otp);
  // {"donations", "ngoName"?}: the signed-in caller's own completed donations to the NGO, as the server matches them
  // to the account. A failed call fails the task.
  QCoro::Task<QVariantMap> listMyDonations(QString ngoId);
  QCoro::Task<QVariantMap> verifyCertificate(std::optional<QString> receiptNumber,
                                             std::optional<QString> qrPayload);

 private:
  enum class Identity { Required, None, WhenSignedIn };
  // Requests keep the order in which their fields are listed.
  QCoro::Task<QVariantMap> _send(QString name, cloud::Map request, Identity identity);
  // A messaging callable's {"sent", "failed", "message", "channels"}; a failed call, or an answer of the
  // wrong types, gives sent 0 and the failure's text.
  QCoro::Task<SendMessageResult> _sendMessage(QString name, cloud::Map request);

  cloud::CloudApp& m_app;
};

extern const kit::Provider<CloudFunctionsService> cloudFunctionsServiceProvider;
