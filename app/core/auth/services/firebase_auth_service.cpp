/*
 * Carries out sign-in, token, password and account requests, some through the cloud client and
 * some as REST calls to the configured endpoints. REST failures come back as empty results or user
 * messages, while most client failures reach the caller as exceptions. restVerifyCredentials
 * leaves its outcome in public members of the service, so a caller must read them before the next
 * check starts. sendPasswordReset uses both ways, REST first and the client after it.
 */
#include "core/auth/services/firebase_auth_service.h"

#include "core/cloud/cloud_app_provider.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "kit/async.h"
#include "kit/http.h"

#include <QUrl>

#include <stdexcept>

using namespace std::chrono_literals;

const kit::Provider<FirebaseAuthService> firebaseAuthServiceProvider{
    "firebaseAuthServiceProvider", [](kit::Ref& ref) {
      auto& app = ref.read(cloudAppProvider);
      // The service keeps a reference to the app's Auth, so the cloud app must outlive it. No
      // clock is passed, which selects the shared one.
      return std::make_shared<FirebaseAuthService>(app.auth(), ref.read(deploymentSettingsProvider));
    }};

namespace {

const QString kAuthTag = QStringLiteral("Auth");

QString unreachableMessage() {
  return ::tr("Could not reach the server. Check your internet connection.",
              "सर्वर तक नहीं पहुँच पाए। इंटरनेट कनेक्शन जाँचें।");
}

// Awaits `task` at most `limit`; a late result is dropped, the work itself is not cancelled.
template <class T>
QCoro::Task<T> limited(QCoro::Task<T> task, std::chrono::milliseconds limit, kit::Clock& clock,
                       const char* what) {
  auto outcome = co_await kit::withTimeout(std::move(task), limit, clock);
  // An empty outcome means the limit passed. The word "timeout" in this text matters:
  // signInWithEmail looks for it when it decides whether to try again.
  if (!outcome) throw std::runtime_error(std::string(what) + " timeout");
  co_return std::move(*outcome);
}

// The text at `key` of a JSON object; none when it is missing or not a text.
std::optional<QString> textAt(const cloud::codec::Json& object, const char* key) {
  // The key is tested before it is read, because operator[] on a const object must not be given a
  // missing key.
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return std::nullopt;
  return QString::fromStdString(object[key].get<std::string>());
}

// The message of a REST error answer ({"error": {"message": "..."}}); empty when there is none.
QString errorMessageOf(const cloud::codec::Json& answer) {
  if (!answer.is_object() || !answer.contains("error")) return {};
  return textAt(answer["error"], "message").value_or(QString());
}

// Calls itself for maps and arrays, so nested values are converted at every depth.
QVariant plainOf(const cloud::Value& value) {
  using Type = cloud::Value::Type;
  switch (value.type()) {
    case Type::String: return value.toString();
    case Type::Boolean: return value.toBool();
    // Names qint64 explicitly, so a whole number is held as a 64-bit integer and not as a double.
    case Type::Integer: return QVariant::fromValue<qint64>(value.toInt());
    case Type::Double: return value.toDouble();
    case Type::Timestamp: return value.toTimestamp()->toString();
    case Type::Map: {
      QVariantMap out;
      for (const auto& [key, item] : value.toMap()) out.insert(key, plainOf(item));
      return out;
    }
    case Type::Array: {
      QVariantList out;
      for (const cloud::Value& item : value.toArray()) out << plainOf(item);
      return out;
    }
    default: return {};
  }
}

}  // namespace

FirebaseAuthService::FirebaseAuthService(cloud::Auth& auth, DeploymentSettings settings, kit::Clock* clock)
    : m_auth(auth), m_settings(std::move(settings)), m_clock(clock) {}

std::optional<cloud::User> FirebaseAuthService::currentUser() const {
  return m_auth.currentUser();
}

QCoro::Task<QString> FirebaseAuthService::idToken(bool forceRefresh) {
  co_return co_await m_auth.idToken(forceRefresh);
}

// Each try has its own 10 s limit, with pauses of 1 s and 2 s before the second and third. Three
// time-outs therefore take about 33 s before the last error is thrown.
QCoro::Task<cloud::User> FirebaseAuthService::signInWithEmail(QString email, QString password) {
  kit::Clock& clock = m_clock ? *m_clock : kit::Clock::instance();
  std::exception_ptr last;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (attempt > 1) {
      // A try that timed out is not cancelled and may still have signed in, so the next one starts
      // from a signed-out client. A failing sign-out does not stop the retry.
      try {
        m_auth.signOut();
      } catch (...) {
      }
      co_await kit::delay(std::chrono::seconds(attempt - 1), clock);
    }
    try {
      co_return co_await limited(m_auth.signInWithEmailAndPassword(email.trimmed(), password), 10s, clock,
                                 "signInWithEmail");
    } catch (...) {
      // Kept for after the handler: C++ allows no co_await inside a catch block, which is why the
      // pause stands at the top of the loop.
      last = std::current_exception();
      // Failures are sorted by their text, in lower case, not by type. "signInWithEmail timeout"
      // is tried again; a text with none of the three words is rethrown at once.
      const QString text = kit::describeException(last).toLower();
      const bool transient =
          text.contains("internal") || text.contains("channel") || text.contains("timeout");
      if (!transient) std::rethrow_exception(last);
    }
  }
  // Reached only after the third passing failure, so last is set here.
  std::rethrow_exception(last);
}

QCoro::Task<std::optional<cloud::codec::Json>> FirebaseAuthService::_httpPost(QString url, QVariantMap body) {
  // The caller builds its URL from this endpoint; an empty one would leave a path without a host.
  if (m_settings.identityRestEndpoint.isEmpty()) {
    AppLogger::warning(QStringLiteral("REST _httpPost failed: no identity REST endpoint is configured"),
                       kAuthTag);
    co_return std::nullopt;
  }
  const kit::http::Response r = co_await kit::http::postJson(QUrl(url), body, 10s, 10s);
  if (!r.answered()) {
    AppLogger::warning(QStringLiteral("REST _httpPost failed: ") + r.error, kAuthTag);
    co_return std::nullopt;
  }
  std::optional<cloud::codec::Json> answer = r.json();
  // The HTTP status is not tested. A refusal that carries a JSON object still counts as an answer,
  // because restVerifyCredentials needs the error text inside it.
  if (!answer || !answer->is_object()) co_return std::nullopt;
  co_return answer;
}

QCoro::Task<std::optional<QString>> FirebaseAuthService::restVerifyCredentials(QString email,
                                                                               QString password) {
  // Clears the outcome of the previous call first, so that an old token cannot stand beside a new
  // error.
  lastRestError.reset();
  restIdToken.reset();
  restAnswered = false;
  // The key is percent-encoded so that a character such as "&" stays inside the key parameter.
  const QString url = m_settings.identityRestEndpoint +
                      QStringLiteral("/v1/accounts:signInWithPassword?key=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(m_settings.apiKey));
  // Built apart from the co_await: GCC 12 cannot place a braced list inside an awaited expression.
  const QVariantMap body{{"email", email}, {"password", password}, {"returnSecureToken", true}};
  const auto answer = co_await _httpPost(url, body);
  if (!answer) {
    // restAnswered stays false here, which lets the caller tell a server that gave no usable
    // answer from one that refused the password.
    lastRestError = unreachableMessage();
    co_return std::nullopt;
  }
  restAnswered = true;
  if (!answer->contains("error")) {
    // The token is optional even on success; the account id alone decides what is returned.
    restIdToken = textAt(*answer, "idToken");
    co_return textAt(*answer, "localId");
  }
  lastRestError = _mapIdentityToolkitError(errorMessageOf(*answer));
  co_return std::nullopt;
}

// Searches within the text instead of comparing it whole, because the service can add detail to a
// code: "TOO_MANY_ATTEMPTS_TRY_LATER" still matches "TOO_MANY_ATTEMPTS". A wrong password and an
// unknown e-mail share one message, which does not say which of the two was wrong.
QString FirebaseAuthService::_mapIdentityToolkitError(const QString& text) {
  if (text.contains("INVALID_LOGIN_CREDENTIALS") || text.contains("INVALID_PASSWORD") ||
      text.contains("EMAIL_NOT_FOUND")) {
    return ::tr("Wrong email or password.", "ग़लत ईमेल या पासवर्ड।");
  }
  if (text.contains("USER_DISABLED"))
    return ::tr("This account has been disabled.", "यह खाता अक्षम कर दिया गया है।");
  if (text.contains("TOO_MANY_ATTEMPTS")) {
    return ::tr("Too many failed attempts. Please wait a few minutes and try again.",
                "बहुत बार ग़लत कोशिश। कुछ मिनट बाद दोबारा कोशिश करें।");
  }
  return ::tr(QStringLiteral("Login failed: ") + text, QStringLiteral("लॉगिन विफल: ") + text);
}

QVariant FirebaseAuthService::_decodeFirestoreValue(const cloud::codec::Json& value) {
  try {
    return plainOf(cloud::codec::fromRest(value, QString()));
  } catch (const cloud::CloudException&) {
    return {};
  }
}

QCoro::Task<std::optional<QVariantMap>> FirebaseAuthService::fetchFirestoreDocumentViaRest(QString idToken,
                                                                                           QString path) {
  if (m_settings.documentRestEndpoint.isEmpty()) {
    AppLogger::warning(
        QStringLiteral("Firestore REST read exception: no document REST endpoint is configured"), kAuthTag);
    co_return std::nullopt;
  }
  // Each path segment is encoded: a uid must never change which document is read.
  QStringList segments;
  // Splitting comes before encoding, so the slashes between segments survive while special
  // characters inside them do not: "users/a?b" becomes "users/a%3Fb".
  for (const QString& s : path.split('/')) segments << QString::fromLatin1(QUrl::toPercentEncoding(s));
  kit::http::Request req;
  req.url = QUrl(m_settings.documentRestEndpoint + QStringLiteral("/v1/projects/") +
                 QString::fromLatin1(QUrl::toPercentEncoding(m_settings.projectId)) +
                 QStringLiteral("/databases/(default)/documents/") + segments.join('/'));
  req.headers.append(qMakePair(QByteArray("Authorization"), ("Bearer " + idToken).toUtf8()));
  req.connectTimeout = 10s;
  req.receiveTimeout = 10s;
  const kit::http::Response r = co_await kit::http::send(req);
  if (!r.answered()) {
    AppLogger::warning(QStringLiteral("Firestore REST read exception: ") + r.error, kAuthTag);
    co_return std::nullopt;
  }
  // A missing document is an ordinary result and is not logged, unlike the other failures. The
  // caller gets none in both cases.
  if (r.status == 404) co_return std::nullopt;
  const std::optional<cloud::codec::Json> body = r.json();
  if (r.status != 200 || !body || !body->is_object()) {
    AppLogger::warning(
        QStringLiteral("Firestore REST read failed: %1 %2").arg(r.status).arg(QString::fromUtf8(r.body)),
        kAuthTag);
    co_return std::nullopt;
  }
  // Gives none, not an empty map, when there is no "fields" object; fetchProfile then goes on to
  // its client reads.
  if (!body->contains("fields") || !(*body)["fields"].is_object()) co_return std::nullopt;
  // Field by field, so that one value of unknown shape leaves only that field empty.
  QVariantMap out;
  for (const auto& [key, value] : (*body)["fields"].items())
    out.insert(QString::fromStdString(key), _decodeFirestoreValue(value));
  co_return out;
}

// An unusable address, or a refusal that names the e-mail as unknown or invalid, ends the call
// with a message. Other REST failures, and a missing endpoint, lead on to the client at the end.
QCoro::Task<std::optional<QString>> FirebaseAuthService::sendPasswordReset(QString email) {
  const QString e = email.trimmed();
  if (e.isEmpty() || !e.contains('@')) co_return ::tr("Enter a valid email address.", "सही ईमेल पता डालें।");
  if (e.toLower().endsWith(QLatin1String(".local"))) {
    co_return ::tr("This login has no email inbox. Ask your principal/admin to reset the password.",
                   "इस लॉगिन में ईमेल नहीं है। पासवर्ड रीसेट के लिए प्रिंसिपल/एडमिन से कहें।");
  }
  if (m_settings.identityRestEndpoint.isEmpty()) {
    AppLogger::warning(QStringLiteral("password reset REST failed: no identity REST endpoint is configured"),
                       kAuthTag);
  } else {
    const QString url = m_settings.identityRestEndpoint + QStringLiteral("/v1/accounts:sendOobCode?key=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(m_settings.apiKey));
    const QVariantMap body{{"requestType", "PASSWORD_RESET"}, {"email", e}};
    const kit::http::Response r = co_await kit::http::postJson(QUrl(url), body, 12s, 12s);
    if (!r.answered()) {
      AppLogger::warning(QStringLiteral("password reset REST failed: ") + r.error, kAuthTag);
    } else {
      // A body that is not JSON becomes an empty object, which holds neither "email" nor "error"
      // and so leads on to the client.
      const cloud::codec::Json answer = r.json().value_or(cloud::codec::Json::object());
      // Both signs are required, so a 200 page from something other than the identity service is
      // not taken as a sent e-mail.
      if (r.status == 200 && answer.is_object() && answer.contains("email")) co_return std::nullopt;
      const QString message = errorMessageOf(answer);
      if (message.contains("EMAIL_NOT_FOUND")) {
        co_return ::tr("No account found with this email.", "इस ईमेल का कोई खाता नहीं मिला।");
      }
      if (message.contains("INVALID_EMAIL")) co_return ::tr("Invalid email address.", "अमान्य ईमेल पता।");
    }
  }
  try {
    co_await m_auth.sendPasswordResetEmail(e);
    co_return std::nullopt;
  } catch (...) {
    co_return ::tr("Could not send the reset email. Check your internet.",
                   "रीसेट ईमेल नहीं भेजा जा सका। इंटरनेट जाँचें।");
  }
}

QCoro::Task<> FirebaseAuthService::updatePassword(QString newPassword) {
  // Tested first so that the caller gets a fixed code for the signed-out case, whatever the client
  // would report.
  if (!m_auth.currentUser())
    throw IdentityException(QStringLiteral("no-current-user"), QStringLiteral("Not signed in"));
  co_await m_auth.updatePassword(newPassword);
}

QCoro::Task<cloud::User> FirebaseAuthService::signInWithGoogle() {
  // This desktop registers no Google account facility: no account can be had, as when the user cancels.
  throw IdentityException(QStringLiteral("google-cancelled"), QStringLiteral("Google sign-in cancelled"));
  // Never reached, but the co_return makes this function a coroutine: the exception then comes out
  // when the task is awaited, not at the call.
  co_return cloud::User{};
}

QCoro::Task<cloud::User> FirebaseAuthService::registerWithEmail(QString email, QString password) {
  // Trims the e-mail just as signInWithEmail does, so both use the same address. The password goes
  // through as typed.
  co_return co_await m_auth.createUserWithEmailAndPassword(email.trimmed(), password);
}

QCoro::Task<> FirebaseAuthService::updateDisplayName(QString name) {
  co_await m_auth.updateDisplayName(name);
}

QCoro::Task<> FirebaseAuthService::deleteCurrentUser() {
  co_await m_auth.deleteCurrentUser();
}

QCoro::Task<> FirebaseAuthService::signOut() {
  // The client signs out without suspending; the co_return below only makes this a coroutine like
  // its neighbours.
  m_auth.signOut();
  co_return;
}

// Known codes get a fixed text. Any other code falls back to the exception's own message, and to
// the bare code in brackets only when that message is empty.
QString FirebaseAuthService::firebaseErrorMessage(const IdentityException& e) {
  const QString& code = e.code();
  if (code == "user-not-found") return ::tr("Email not found.", "यह email registered नहीं है।");
  if (code == "wrong-password") return ::tr("Wrong password.", "गलत password।");
  if (code == "invalid-email") return QStringLiteral("Invalid email address.");
  if (code == "user-disabled")
    return ::tr("Account disabled. Contact your admin.", "Account disabled. Admin से contact करें।");
  if (code == "too-many-requests") {
    return ::tr("Too many attempts. Try again after some time.", "बहुत सारे attempts. थोड़ी देर बाद try करें।");
  }
  if (code == "network-request-failed")
    return ::tr("Check your internet connection.", "Internet connection check करें।");
  if (code == "email-already-in-use") return ::tr("Email already in use.", "यह email पहले से registered है।");
  if (code == "weak-password") {
    return ::tr("Password is weak — use at least 6 characters.", "Password weak है — minimum 6 characters।");
  }
  if (code == "internal-error") {
    return ::tr(
        "Firebase Auth error. Check credentials, or run repair-super-admin.cmd to reset the Super Admin "
        "account.",
        "Firebase Auth error. Email/Password सही है? Super Admin account बनाने के लिए repair-super-admin.cmd "
        "चलाएँ।");
  }
  if (!e.message().isEmpty()) return e.message();
  return QStringLiteral("Login failed. (") + code + QStringLiteral(")");
}
