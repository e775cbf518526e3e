/*
 * Wraps named server functions as coroutines: a method packs its arguments into a map, and _send
 * adds the identity, makes the call and sorts the failures. A failure below HTTP leaves _send as
 * the original CloudException, while one the server answered becomes a CallableException that
 * keeps its code and status. What happens next is each method's choice: some let the exception
 * through, some turn it into a fallback answer or false, and some drop it. Messaging calls take
 * one more step through _sendMessage, which checks the answer's field types and reports failures
 * inside its result.
 */
#include "core/functions/cloud_functions_service.h"

#include "cloud/cloud_app.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/logging/app_logger.h"
#include "kit/whole_number.h"

// The service is built around the app object that cloudAppProvider supplies, so both the sign-in
// state and the function calls come from that one object.
const kit::Provider<CloudFunctionsService> cloudFunctionsServiceProvider{
    "cloudFunctionsServiceProvider",
    [](kit::Ref& ref) { return std::make_shared<CloudFunctionsService>(ref.read(cloudAppProvider)); }};

namespace {

const QString kLoginRequired = QStringLiteral("Login required (no ID token)");

// Both conditions must hold. "unavailable" with status 0 means no answer came back and counts as
// transport; "unavailable" with status 503 was answered by a server and does not. A status of 0
// with some other code, such as "not-found", does not count either.
bool isTransportFailure(const cloud::CloudException& e) {
  // Failures below HTTP reach the caller unchanged; anything the server answered is reworded.
  return e.httpStatus() == 0 && (e.code() == "unavailable" || e.code() == "deadline-exceeded" ||
                                 e.code() == "network-request-failed");
}

// Converts row by row and keeps the order; an empty list becomes an empty array, so the request
// field is still present.
cloud::Value listValue(const QVariantList& items) {
  cloud::Array out;
  for (const QVariant& v : items) out.push_back(cloud::Value::fromVariant(v));
  return cloud::Value(out);
}

}  // namespace

// The arguments are taken by value because the coroutine can suspend at each co_await, and a
// reference to a caller's temporary could be dangling by the time it resumes. The service itself
// must also outlive the call, since m_app is used again after the token has been fetched.
QCoro::Task<QVariantMap> CloudFunctionsService::_send(QString name, cloud::Map request, Identity identity) {
  cloud::Auth& auth = m_app.auth();
  bool withIdentity = false;
  // Required always enters this block and throws when nobody is signed in. WhenSignedIn enters it
  // only with a current user and otherwise goes on without identity. None skips it even when
  // someone is signed in.
  if (identity == Identity::Required || (identity == Identity::WhenSignedIn && auth.currentUser())) {
    if (!auth.currentUser()) throw CallableException(kLoginRequired);
    // Fetched outside the try block below, so an error here is neither logged nor reworded as a
    // failed function call. The token is only checked for being non-empty; the call itself
    // receives just the withIdentity flag.
    const QString token = co_await auth.idToken(false);  // a failing refresh reaches the caller unchanged
    if (token.isEmpty()) throw CallableException(kLoginRequired);
    withIdentity = true;
  }
  try {
    cloud::CallOptions options;
    options.withIdentity = withIdentity;
    options.timeoutMs = kTimeoutMs;
    const cloud::Map result = co_await m_app.functions().call(name, cloud::Value(request), options);
    co_return result.toVariantMap();
  } catch (const cloud::CloudException& e) {
    // Rethrown before the log line, so a lost connection leaves no warning here and callers can
    // tell it by its exception type from an answer of the server.
    if (isTransportFailure(e)) throw;
    AppLogger::warning(
        (withIdentity ? QStringLiteral("HTTP callable ") : QStringLiteral("Public callable ")) + name +
            QStringLiteral(" failed: ") + e.message() + QStringLiteral(" (") + e.body() + QStringLiteral(")"),
        QStringLiteral("CloudFunctions"));
    // The code and status are carried over because callers branch on them: sendDonationOtp looks
    // for "not-found" and verifyCertificate for "invalid-argument".
    throw CallableException(name + QStringLiteral(" failed: ") + e.message(), e.code(), e.httpStatus(), true);
  }
}

// This wrapper and the two after it differ only in the identity they ask for. They add no
// fallback, so whatever _send throws reaches the caller.
QCoro::Task<QVariantMap> CloudFunctionsService::_callCallable(QString name, QVariantMap request) {
  co_return co_await _send(name, cloud::Map::fromVariantMap(request), Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::_callPublicCallable(QString name, QVariantMap request) {
  co_return co_await _send(name, cloud::Map::fromVariantMap(request), Identity::None);
}

QCoro::Task<QVariantMap> CloudFunctionsService::_callOptionalIdentity(QString name, QVariantMap request) {
  co_return co_await _send(name, cloud::Map::fromVariantMap(request), Identity::WhenSignedIn);
}

// --- accounts and claims ---

QCoro::Task<bool> CloudFunctionsService::syncUserClaims(QString uid) {
  try {
    const cloud::Map req{{"uid", uid}};
    const QVariantMap answer = co_await _send("syncUserClaims", req, Identity::Required);
    // An answer without "synced" reads as false, because an invalid QVariant converts to false.
    // True therefore needs the server to have said so, not just a call that went through.
    co_return answer.value(QStringLiteral("synced")).toBool();
  } catch (const std::exception& e) {
    // Catches std::exception and not everything, since the reason is needed for the log. The
    // caller gets false whether the call failed or the server answered that nothing was synced.
    AppLogger::warning(QStringLiteral("The claims of ") + uid + QStringLiteral(" were not updated: ") +
                           QString::fromUtf8(e.what()),
                       QStringLiteral("CloudFunctions"));
  }
  co_return false;
}

// The outcome is dropped on purpose of the empty catch: a failed notification must not fail the
// step that called for it, and the caller learns nothing about delivery.
QCoro::Task<> CloudFunctionsService::sendTempAccessNotification(QString schoolId, QString grantId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"grantId", grantId}, {"event", "granted"}};
    co_await _send("sendTempAccessNotification", req, Identity::Required);
  } catch (...) {
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::deleteUserByEmail(QString email) {
  const cloud::Map req{{"email", email}};
  co_return co_await _send("deleteUserByEmail", req, Identity::Required);
}

// Like deleteUserByEmail, this has no fallback: the caller has to handle the exception and may
// treat the account as deleted only on a normal return.
QCoro::Task<QVariantMap> CloudFunctionsService::deleteUserAccount(QString uid) {
  const cloud::Map req{{"uid", uid}};
  co_return co_await _send("deleteUserAccount", req, Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::cleanupOrphanUsers() {
  const cloud::Map req{};
  co_return co_await _send("cleanupOrphanUsers", req, Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::createTeacherAccount(QString name, QString email,
                                                                     std::optional<QString> subject) {
  cloud::Map req{{"name", name}, {"email", email}};
  // A subject of blanks only is left out of the request as if none had been given. Trimming serves
  // the test alone; a subject that passes is sent exactly as the caller wrote it.
  if (subject && !subject->trimmed().isEmpty()) req.insert("subject", *subject);
  co_return co_await _send("createTeacherAccount", req, Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::repairPrincipalAccount(QString schoolId) {
  const cloud::Map req{{"schoolId", schoolId}};
  co_return co_await _send("repairPrincipalAccount", req, Identity::Required);
}

// Uses Identity::None, so it works before anyone has signed in, and the request stays without
// identity even if someone has.
QCoro::Task<QVariantMap> CloudFunctionsService::resolveLoginEmail(QString mobile) {
  const cloud::Map req{{"mobile", mobile}};
  co_return co_await _send("resolveLoginEmail", req, Identity::None);
}

// Works with or without a signed-in user. With one, the token must be available, or the call fails
// before it is sent.
QCoro::Task<QVariantMap> CloudFunctionsService::releaseOrphanEmail(QString email) {
  const cloud::Map req{{"email", email}};
  co_return co_await _send("releaseOrphanEmail", req, Identity::WhenSignedIn);
}

// Can be called before sign-in, in which case the request carries no identity. Failures are
// swallowed, so a caller that needs the registration to hold has to call again later, for example
// once a user is signed in.
QCoro::Task<> CloudFunctionsService::registerFcmToken(QString token, QString platform) {
  try {
    const cloud::Map req{{"token", token}, {"platform", platform}};
    co_await _send("registerFcmToken", req, Identity::WhenSignedIn);
  } catch (...) {
  }
}

// --- schools ---

QCoro::Task<QVariantMap> CloudFunctionsService::createSchoolWithPrincipal(
    QString schoolCode, QString schoolId, QString principalLoginId, QString principalEmail,
    QString temporaryPassword, QVariantMap schoolData) {
  // The school data is nested as a map of its own under "schoolData", so its keys cannot collide
  // with the fields beside it, such as "schoolId".
  const cloud::Map req{{"schoolCode", schoolCode},
                       {"schoolId", schoolId},
                       {"principalLoginId", principalLoginId},
                       {"principalEmail", principalEmail},
                       {"temporaryPassword", temporaryPassword},
                       {"schoolData", cloud::Value(cloud::Map::fromVariantMap(schoolData))}};
  const QVariantMap answer = co_await _send("createSchoolWithPrincipal", req, Identity::Required);
  // An empty answer still means the call succeeded, as failures throw. The caller then gets back
  // the values it sent, so that it can show the login details in either case; a non-empty answer
  // is passed on as it is, without these values being merged in.
  if (!answer.isEmpty()) co_return answer;
  co_return QVariantMap{{"schoolId", schoolId},
                        {"principalLoginId", principalLoginId},
                        {"temporaryPassword", temporaryPassword}};
}

QCoro::Task<QVariantMap> CloudFunctionsService::deleteSchoolCompletely(QString schoolId) {
  const cloud::Map req{{"schoolId", schoolId}};
  co_return co_await _send("deleteSchoolCompletely", req, Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::ensureSchoolLoginCode(QString schoolId) {
  const cloud::Map req{{"schoolId", schoolId}};
  co_return co_await _send("ensureSchoolLoginCode", req, Identity::Required);
}

// Does not throw for a failed call, so callers must look at "success" in the map and not rely on
// an exception.
QCoro::Task<QVariantMap> CloudFunctionsService::triggerSchoolBackup(QString schoolId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}};
    co_return co_await _send("triggerSchoolBackup", req, Identity::Required);
  } catch (...) {
    // Never reported as a success: the backup did not run.
    co_return QVariantMap{{"success", false}, {"demo", true}};
  }
}

// --- bulk import ---

namespace {
// The fallback is shaped like a validation answer with "valid" false, so an import that could not
// be checked is never taken for one that passed. Only validateBulkImport asks for the extra
// "message"; the staff and parent variants leave that key out.
QVariantMap validationUnavailable(bool withMessage) {
  QVariantMap m{{"valid", false}, {"errors", QVariantList{QStringLiteral("Validation service unavailable")}}};
  if (withMessage) m.insert("message", QStringLiteral("Offline"));
  return m;
}
// Gives a count of 0, so code that adds up or shows "provisioned" needs no special case for a
// failed call.
QVariantMap notProvisioned() {
  return {{"provisioned", 0}, {"demo", true}};
}
}  // namespace

// The catch takes in every failure, a missing login and a refusal by the server as much as a lost
// connection, and they all give the same "unavailable" answer. Invalid rows are different: what
// the server says about them arrives as a normal answer and is returned untouched.
QCoro::Task<QVariantMap> CloudFunctionsService::validateBulkImport(QString schoolId, QVariantList rows) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"rows", listValue(rows)}};
    co_return co_await _send("validateBulkImport", req, Identity::Required);
  } catch (...) {
    co_return validationUnavailable(true);
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::validateStaffBulkImport(QString schoolId, QVariantList rows) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"rows", listValue(rows)}};
    co_return co_await _send("validateStaffBulkImport", req, Identity::Required);
  } catch (...) {
    co_return validationUnavailable(false);
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::validateParentBulkImport(QString schoolId,
                                                                         QVariantList rows) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"rows", listValue(rows)}};
    co_return co_await _send("validateParentBulkImport", req, Identity::Required);
  } catch (...) {
    co_return validationUnavailable(false);
  }
}

// Differs from the staff and parent variants only in the function name and in the key that carries
// the list: "students" here, "staff" and "parents" there. A failure reports 0 provisioned and does
// not throw, so the caller can go on with the rest of the import.
QCoro::Task<QVariantMap> CloudFunctionsService::provisionBulkImportLogins(QString schoolId,
                                                                          QVariantList students) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"students", listValue(students)}};
    co_return co_await _send("provisionBulkImportLogins", req, Identity::Required);
  } catch (...) {
    co_return notProvisioned();
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::provisionStaffBulkImportLogins(QString schoolId,
                                                                               QVariantList staff) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"staff", listValue(staff)}};
    co_return co_await _send("provisionStaffBulkImportLogins", req, Identity::Required);
  } catch (...) {
    co_return notProvisioned();
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::provisionParentBulkImportLogins(QString schoolId,
                                                                                QVariantList parents) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"parents", listValue(parents)}};
    co_return co_await _send("provisionParentBulkImportLogins", req, Identity::Required);
  } catch (...) {
    co_return notProvisioned();
  }
}

// Best effort, as are the staff and parent variants below: a normal return means only that the
// attempt is over, not that the batch was undone. It does not throw for a failed call, so it can
// be used while another error is being handled.
QCoro::Task<> CloudFunctionsService::rollbackBulkImport(QString schoolId, QString batchId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"batchId", batchId}};
    co_await _send("rollbackBulkImport", req, Identity::Required);
  } catch (...) {
  }
}

QCoro::Task<> CloudFunctionsService::rollbackStaffBulkImport(QString schoolId, QString batchId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"batchId", batchId}};
    co_await _send("rollbackStaffBulkImport", req, Identity::Required);
  } catch (...) {
  }
}

QCoro::Task<> CloudFunctionsService::rollbackParentBulkImport(QString schoolId, QString batchId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"batchId", batchId}};
    co_await _send("rollbackParentBulkImport", req, Identity::Required);
  } catch (...) {
  }
}

// --- messaging ---

QCoro::Task<SendMessageResult> CloudFunctionsService::_sendMessage(QString name, cloud::Map request) {
  // The channels asked for stand in for an answer that names none.
  QStringList requested;
  // Read before the call so that the list is also at hand in the catch block. A request without
  // "channels" simply gives an empty list.
  for (const cloud::Value& c : request.value(QStringLiteral("channels")).toArray()) requested << c.toString();
  try {
    // Both arguments are passed as copies and not moved: typeError still needs the name once the
    // answer has arrived.
    const QVariantMap answer = co_await _send(name, request, Identity::Required);
    auto typeError = [&name](const char* field) {
      return CallableException(QStringLiteral("%1 failed: field \"%2\" has the wrong type").arg(name, field));
    };
    // Starts from the defaults for a bare success; each field the answer contains then replaces
    // its default. An empty answer thus reports "Sent" on the channels that were asked for.
    SendMessageResult result{.message = QStringLiteral("Sent"), .channels = requested};
    if (answer.contains("sent")) {
      const auto n = kit::wholeNumber(answer.value("sent"));
      // A value that is no whole number is an error, not a silent 0, which would look like a real
      // count.
      if (!n) throw typeError("sent");
      result.sent = static_cast<int>(*n);
    }
    if (answer.contains("failed")) {
      const auto n = kit::wholeNumber(answer.value("failed"));
      if (!n) throw typeError("failed");
      result.failed = static_cast<int>(*n);
    }
    if (answer.contains("message")) {
      if (answer.value("message").typeId() != QMetaType::QString) throw typeError("message");
      result.message = answer.value("message").toString();
    }
    if (answer.contains("channels")) {
      const QVariant ch = answer.value("channels");
      if (ch.typeId() != QMetaType::QVariantList) throw typeError("channels");
      // The requested channels have to go first or the answer's would be appended to them: "push"
      // and "sms" asked for and "sms" answered would give three entries. An empty list in the
      // answer leaves the result with no channels, unlike a missing field, which keeps the
      // requested ones.
      result.channels.clear();
      for (const QVariant& c : ch.toList()) {
        if (c.typeId() != QMetaType::QString) throw typeError("channels");
        result.channels << c.toString();
      }
    }
    co_return result;
  } catch (const std::exception& e) {
    // The type errors thrown above end here too, so callers see failures only through the result.
    // Fields already read are discarded with the local result: an answer with "sent" 5 and a
    // malformed "channels" comes back with sent = 0 and the requested channels.
    co_return SendMessageResult{
        .sent = 0,
        .message = QStringLiteral("Functions not deployed or error: Exception: ") + QString::fromUtf8(e.what()),
        .channels = requested};
  }
}

QCoro::Task<SendMessageResult> CloudFunctionsService::sendParentMessage(QString schoolId, QString title,
                                                                        QString body, QStringList channels,
                                                                        std::optional<QString> targetClass) {
  cloud::Map req{{"schoolId", schoolId}, {"title", title}, {"body", body}, {"channels", textArray(channels)}};
  // Without a target class the key is absent, not null or empty. An empty text counts as given and
  // is sent.
  if (targetClass) req.insert("targetClass", *targetClass);
  co_return co_await _sendMessage(QStringLiteral("sendParentMessage"), std::move(req));
}

// Addresses one recipient by type and id, both of which are always sent, where sendParentMessage
// has only the optional class. The answer is handled in the same way by _sendMessage.
QCoro::Task<SendMessageResult> CloudFunctionsService::sendDirectMessage(QString schoolId, QString title,
                                                                        QString body, QStringList channels,
                                                                        QString recipientType,
                                                                        QString recipientId) {
  cloud::Map req{{"schoolId", schoolId},
                 {"title", title},
                 {"body", body},
                 {"channels", textArray(channels)},
                 {"recipientType", recipientType},
                 {"recipientId", recipientId}};
  co_return co_await _sendMessage(QStringLiteral("sendDirectMessage"), std::move(req));
}

// A failed query gives the same map as a school with nothing set up, so the caller cannot tell the
// two apart by these two keys.
QCoro::Task<QVariantMap> CloudFunctionsService::getSchoolMessagingStatus(QString schoolId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}};
    co_return co_await _send("getSchoolMessagingStatus", req, Identity::Required);
  } catch (...) {
    co_return QVariantMap{{"configured", false}, {"enabled", false}};
  }
}

QCoro::Task<bool> CloudFunctionsService::setSchoolMessagingConfig(QString schoolId, QString twilioSid,
                                                                  QString twilioToken, QString whatsappFrom,
                                                                  std::optional<QString> smsFrom,
                                                                  bool enabled) {
  cloud::Map req{{"schoolId", schoolId},
                 {"twilioSid", twilioSid},
                 {"twilioToken", twilioToken},
                 {"whatsappFrom", whatsappFrom}};
  // Left out when there is no value, while an empty text is sent as an empty text; the server can
  // tell the two requests apart.
  if (smsFrom) req.insert("smsFrom", *smsFrom);
  req.insert("enabled", enabled);
  try {
    co_await _send("setSchoolMessagingConfig", req, Identity::Required);
    // The answer's content is not looked at: true means that the call completed without an
    // exception.
    co_return true;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<bool> CloudFunctionsService::sendAiSecurityAlert(QString schoolId, QString title, QString message,
                                                             QString severity) {
  // The four channels are fixed here and not chosen by the caller. A failure is logged, unlike in
  // the messaging setup above, and then reported as false.
  try {
    const cloud::Map req{{"schoolId", schoolId},
                         {"title", title},
                         {"message", message},
                         {"severity", severity},
                         {"channels", textArray({"push", "sms", "whatsapp", "email"})}};
    co_await _send("sendAiSecurityAlert", req, Identity::Required);
    co_return true;
  } catch (const std::exception& e) {
    AppLogger::warning(QStringLiteral("The security alert was not sent: ") + QString::fromUtf8(e.what()),
                       QStringLiteral("CloudFunctions"));
  }
  co_return false;
}

// --- branding and gallery ---

QCoro::Task<QString> CloudFunctionsService::uploadBrandingAsset(QString ownerPath, QString key,
                                                                QString base64, QString contentType) {
  const cloud::Map req{
      {"ownerPath", ownerPath}, {"key", key}, {"base64", base64}, {"contentType", contentType}};
  const QVariantMap answer = co_await _send("uploadBrandingAsset", req, Identity::Required);
  // No "url" gives a null text and no exception, so callers must check for an empty result before
  // using it. A failed call or a "url" of another type throws instead.
  if (!answer.contains("url")) co_return QString();
  if (answer.value("url").typeId() != QMetaType::QString) {
    throw CallableException(QStringLiteral("uploadBrandingAsset failed: \"url\" is not a text"));
  }
  co_return answer.value("url").toString();
}

// The content type is fixed, so callers must hand over JPEG data as base64. False covers every
// failure, from a missing login to a refusal by the server.
QCoro::Task<bool> CloudFunctionsService::uploadGalleryPhoto(QString schoolId, QString base64, QString caption,
                                                            QString album) {
  try {
    const cloud::Map req{{"schoolId", schoolId},
                         {"base64", base64},
                         {"caption", caption},
                         {"album", album},
                         {"contentType", "image/jpeg"}};
    co_await _send("uploadGalleryPhoto", req, Identity::Required);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

// Caption and album are both sent each time, so a caller that changes one must pass the current
// value of the other as well.
QCoro::Task<bool> CloudFunctionsService::updateGalleryPhotoCaption(QString schoolId, QString photoId,
                                                                   QString caption, QString album) {
  try {
    const cloud::Map req{
        {"schoolId", schoolId}, {"photoId", photoId}, {"caption", caption}, {"album", album}};
    co_await _send("updateGalleryPhotoCaption", req, Identity::Required);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

// False does not prove that the photo is still there: the connection may have been lost after the
// server had acted.
QCoro::Task<bool> CloudFunctionsService::deleteGalleryPhoto(QString schoolId, QString photoId) {
  try {
    const cloud::Map req{{"schoolId", schoolId}, {"photoId", photoId}};
    co_await _send("deleteGalleryPhoto", req, Identity::Required);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

// --- donations (donors are not signed in: identity only when someone is) ---

QCoro::Task<QVariantMap> CloudFunctionsService::createDonationOrder(double amount, QString category,
                                                                    QString paymentMethod,
                                                                    std::optional<QString> campaignId,
                                                                    std::optional<QString> schoolId) {
  // The organisation id is a constant here, while listMyDonations takes it from its caller.
  cloud::Map req{
      {"ngoId", "ngo_001"}, {"amount", amount}, {"category", category}, {"paymentMethod", paymentMethod}};
  // Campaign and school are independent of each other: either, both or neither may be in the
  // request, and a missing one has no key at all.
  if (campaignId) req.insert("campaignId", *campaignId);
  if (schoolId) req.insert("schoolId", *schoolId);
  // No order is made up here: an order only the server issued can be completed.
  co_return co_await _send("createDonationOrder", req, Identity::WhenSignedIn);
}

// Any failure becomes "success" false, so a refused payment and an unreachable server look alike
// to the caller.
QCoro::Task<QVariantMap> CloudFunctionsService::verifyDonationPayment(QString orderId, QString paymentId) {
  try {
    const cloud::Map req{{"orderId", orderId}, {"paymentId", paymentId}, {"signature", ""}};
    co_return co_await _send("verifyDonationPayment", req, Identity::WhenSignedIn);
  } catch (...) {
    co_return QVariantMap{{"success", false}};
  }
}

// The caller's map goes out as it is, with no key added or checked here, so the caller is
// responsible for its field names.
QCoro::Task<QVariantMap> CloudFunctionsService::autoReconcilePayment(QVariantMap request) {
  try {
    co_return co_await _send("autoReconcilePayment", cloud::Map::fromVariantMap(request),
                             Identity::WhenSignedIn);
  } catch (...) {
    co_return QVariantMap{{"success", false}, {"demo", true}};
  }
}

// Unlike the calls around it this one has no fallback: a failure throws, so a normal return tells
// the caller that the call was completed. The answer itself is dropped.
QCoro::Task<> CloudFunctionsService::setGatewaySecret(QString tenantType, QString tenantId, QString provider,
                                                      QString keySecret) {
  const cloud::Map req{
      {"tenantType", tenantType}, {"tenantId", tenantId}, {"provider", provider}, {"keySecret", keySecret}};
  co_await _send("setGatewaySecret", req, Identity::Required);
}

// Failures are swallowed, so the caller's donation flow goes on even when the documents could not
// be sent. It gets no sign of that.
QCoro::Task<> CloudFunctionsService::deliverDonationDocuments(QString receiptNumber, QString donorEmail,
                                                              QString donorMobile, QString thankYouMessage,
                                                              QString impactMessage) {
  try {
    const cloud::Map req{{"receiptNumber", receiptNumber},
                         {"donorEmail", donorEmail},
                         {"donorMobile", donorMobile},
                         {"thankYouMessage", thankYouMessage},
                         {"impactMessage", impactMessage}};
    co_await _send("deliverDonationDocuments", req, Identity::WhenSignedIn);
  } catch (...) {
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::sendDonationOtp(std::optional<QString> contact,
                                                                QString channel,
                                                                std::optional<QString> receiptNumber) {
  // Contact and receipt number are each optional, and the request carries only what was given.
  cloud::Map req;
  if (contact) req.insert("contact", *contact);
  req.insert("channel", channel);
  if (receiptNumber) req.insert("receiptNumber", *receiptNumber);
  try {
    co_return co_await _send("sendDonationOtp", req, Identity::WhenSignedIn);
  } catch (const CallableException& e) {
    // "notFound" can only come from an answered failure, because _send keeps the server's code in
    // the CallableException. This lets the caller tell an unknown contact or receipt from other
    // trouble.
    if (e.code() == QLatin1String("not-found")) co_return QVariantMap{{"success", false}, {"notFound", true}};
    co_return QVariantMap{{"success", false}, {"demo", true}};
  } catch (...) {
    // Reached by what is not a CallableException, such as a lost connection, which _send rethrows
    // unchanged. The result equals that of the other server errors.
    co_return QVariantMap{{"success", false}, {"demo", true}};
  }
}

QCoro::Task<QVariantMap> CloudFunctionsService::verifyDonationOtp(QString contact, QString otp) {
  try {
    const cloud::Map req{{"contact", contact}, {"otp", otp}};
    co_return co_await _send("verifyDonationOtp", req, Identity::WhenSignedIn);
  } catch (...) {
    co_return QVariantMap{{"success", false}};
  }
}

// Calls the same server function as verifyDonationOtp; only the key differs, "receiptNumber" in
// place of "contact". A change to that function's name or answer therefore affects both methods.
QCoro::Task<QVariantMap> CloudFunctionsService::verifyReceiptOtp(QString receiptNumber, QString otp) {
  try {
    const cloud::Map req{{"receiptNumber", receiptNumber}, {"otp", otp}};
    co_return co_await _send("verifyDonationOtp", req, Identity::WhenSignedIn);
  } catch (...) {
    co_return QVariantMap{{"success", false}};
  }
}

// Needs a signed-in user, unlike the other donation lookups here, and throws on failure, so an
// empty answer is not confused with a failed call.
QCoro::Task<QVariantMap> CloudFunctionsService::listMyDonations(QString ngoId) {
  const cloud::Map req{{"ngoId", ngoId}};
  co_return co_await _send("listMyDonations", req, Identity::Required);
}

QCoro::Task<QVariantMap> CloudFunctionsService::verifyCertificate(std::optional<QString> receiptNumber,
                                                                  std::optional<QString> qrPayload) {
  // Either way of naming the certificate may be used, or both; with neither, the request is an
  // empty map and the decision is left to the server.
  cloud::Map req;
  if (receiptNumber) req.insert("receiptNumber", *receiptNumber);
  if (qrPayload) req.insert("qrPayload", *qrPayload);
  try {
    co_return co_await _send("verifyCertificate", req, Identity::WhenSignedIn);
  } catch (const CallableException& e) {
    // A text the server refuses to look up is one it does not know; only a server out of reach is unavailable.
    if (e.code() == QLatin1String("invalid-argument")) co_return QVariantMap{{"valid", false}};
    // The "message" key is what separates "could not be checked" from "not valid": both have
    // "valid" false, but a text refused as "invalid-argument" comes back without a message.
    co_return QVariantMap{{"valid", false}, {"message", QStringLiteral("Verification unavailable")}};
  } catch (...) {
    // A lost connection ends here, since _send lets the CloudException through, and gets the same
    // answer as other server errors.
    co_return QVariantMap{{"valid", false}, {"message", QStringLiteral("Verification unavailable")}};
  }
}
