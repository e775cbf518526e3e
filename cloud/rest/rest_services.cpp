/*
 * Carries account, object storage and function calls over HTTP and turns answers into typed
 * results or a CloudException. Identity calls build a JSON body, _post sends it and throws on a
 * refusal, and where the caller needs a session _session builds it from the answer. Storage calls
 * take their headers from _headers and must pass the answer through _check before they use its
 * body. Function calls check their own answer and take the ID token as an argument instead of
 * asking m_auth. Exceptions raised for a refused request keep the HTTP status and the answer's
 * text.
 */
#include "cloud/rest/rest_services.h"

#include "cloud/cloud_exception.h"
#include "cloud/crypto_util.h"
#include "kit/clock.h"

#include <QUrlQuery>

namespace cloud {

using codec::Json;

namespace {

std::string stdText(const QString& q) {
  return q.toStdString();
}

// Gives an empty string when j is no object, the key is missing or the value is no string, so
// callers can test isEmpty() alone. A JSON number counts as missing too. contains() has to run
// before j[key], since looking up an absent key in a const Json is undefined.
QString text(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string()
             ? QString::fromStdString(j[key].get<std::string>())
             : QString();
}

// Claims of an ID token, read without checking its signature (the service checks it).
Map claimsOf(const QString& idToken, QString* email, QString* name) {
  const QList<QByteArray> parts = idToken.toLatin1().split('.');
  // A JWT has three parts (header, payload, signature). Any other shape returns here with *email
  // and *name untouched, so the caller's strings stay empty and its fallbacks apply.
  if (parts.size() != 3) return {};
  const auto payload = codec::parse(crypto::fromBase64Url(parts[1]));
  if (!payload || !payload->is_object()) return {};
  // Names left out of the returned claims. "claims" is listed because its entries are lifted to
  // the top level below: {"role":"a","claims":{"team":"b"}} gives role and team, with no nested
  // "claims" entry.
  static const QStringList kStandard{"iss",  "aud",     "auth_time", "user_id",        "sub",
                                     "iat",  "exp",     "email",     "email_verified", "firebase",
                                     "name", "picture", "uid",       "claims"};
  if (email) *email = text(*payload, "email");
  if (name) *name = text(*payload, "name");
  Map claims;
  for (auto it = payload->begin(); it != payload->end(); ++it) {
    if (!kStandard.contains(QString::fromStdString(it.key())))
      claims.insert(QString::fromStdString(it.key()), codec::fromPlain(it.value()));
  }
  if (payload->contains("claims") && (*payload)["claims"].is_object()) {
    for (const auto& [k, v] : codec::fromPlain((*payload)["claims"]).toMap()) claims.insert(k, v);
  }
  return claims;
}

// Shared by signIn and signUp. returnSecureToken asks for tokens in the answer; without an ID
// token _session would throw.
Json credentialsBody(const QString& email, const QString& password) {
  return Json{{"email", stdText(email)}, {"password", stdText(password)}, {"returnSecureToken", true}};
}

}  // namespace

// --- identity ---

QString RestAuthBackend::codeFor(const QString& serverMessage) {
  static const std::vector<std::pair<const char*, const char*>> kCodes = {
      {"EMAIL_NOT_FOUND", "user-not-found"},
      {"USER_NOT_FOUND", "user-not-found"},
      {"INVALID_PASSWORD", "wrong-password"},
      {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
      {"EMAIL_EXISTS", "email-already-in-use"},
      {"WEAK_PASSWORD", "weak-password"},
      {"INVALID_EMAIL", "invalid-email"},
      {"MISSING_PASSWORD", "missing-password"},
      {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
      {"USER_DISABLED", "user-disabled"},
      {"TOKEN_EXPIRED", "user-token-expired"},
      {"INVALID_REFRESH_TOKEN", "invalid-refresh-token"},
      {"INVALID_ID_TOKEN", "invalid-user-token"},
      {"CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "requires-recent-login"},
      {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
      {"API_KEY_INVALID", "invalid-api-key"},
  };
  // Matches by prefix, because the service may append detail to its code: "WEAK_PASSWORD : ..."
  // still gives "weak-password". The first match wins, so a new entry that extends an existing one
  // must be listed before it. Unlisted messages become "internal-error".
  for (const auto& [server, client] : kCodes) {
    if (serverMessage.startsWith(QLatin1String(server))) return QString::fromLatin1(client);
  }
  return QStringLiteral("internal-error");
}

// The parameters are taken by value so that the coroutine owns them while it is suspended in
// sendJson.
QCoro::Task<Json> RestAuthBackend::_post(QString endpoint, QString path, Json body) {
  QUrl url(endpoint + path);
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("key"), m_options.apiKey);
  url.setQuery(q);
  auto answer_ = co_await m_http.sendJson(QByteArrayLiteral("POST"), url, body, {},
                                          FaultInjector::Service::Identity, QStringLiteral("internal-error"));
  const int status = answer_.first;
  const Json json = std::move(answer_.second);
  // An "error" member counts as a refusal even under status 200. The message drawn from the answer
  // also selects the client code through codeFor.
  if (status != 200 || (json.is_object() && json.contains("error"))) {
    const QString message = restErrorMessage(json, status);
    throw CloudException(codeFor(message), message, status, QString::fromUtf8(codec::dump(json)));
  }
  if (!json.is_object())
    throw CloudException(QStringLiteral("internal-error"),
                         QStringLiteral("The identity service's answer is not an object"));
  co_return json;
}

// Builds a session from an answer, filling gaps from the ID token's claims and then from previous.
// previous is null for signIn and signUp, so there an answer without a user id throws; refresh and
// the account updates pass the current session.
AuthSession RestAuthBackend::_session(const Json& a, const AuthSession* previous) const {
  AuthSession s;
  // Sign-in answers use camelCase, token answers snake_case.
  s.idToken = text(a, "idToken").isEmpty() ? text(a, "id_token") : text(a, "idToken");
  s.refreshToken = text(a, "refreshToken").isEmpty() ? text(a, "refresh_token") : text(a, "refreshToken");
  // An answer may leave out the refresh token; the old one is then kept so that the session can
  // still be refreshed.
  if (s.refreshToken.isEmpty() && previous) s.refreshToken = previous->refreshToken;
  s.user.uid = text(a, "localId").isEmpty() ? text(a, "user_id") : text(a, "localId");
  if (s.user.uid.isEmpty() && previous) s.user.uid = previous->user.uid;
  QString email, name;
  s.user.claims = claimsOf(s.idToken, &email, &name);
  s.user.email = text(a, "email").isEmpty() ? (email.isEmpty() && previous ? previous->user.email : email)
                                            : text(a, "email");
  // Tests for the key, not for empty text: an empty displayName in the answer is a real value and
  // must not bring back the previous name.
  s.user.displayName = a.contains("displayName")
                           ? text(a, "displayName")
                           : (name.isEmpty() && previous ? previous->user.displayName : name);
  const QString expires = text(a, "expiresIn").isEmpty() ? text(a, "expires_in") : text(a, "expiresIn");
  // The lifetime arrives as text in seconds, and one hour is assumed when it is absent. "3600"
  // adds 3'600'000'000 microseconds to the current time.
  const qint64 seconds = expires.isEmpty() ? 3600 : expires.toLongLong();
  s.expiresAtMicros = kit::Clock::instance().nowMicros() + seconds * 1'000'000;
  if (s.idToken.isEmpty() || s.user.uid.isEmpty()) {
    throw CloudException(QStringLiteral("internal-error"),
                         QStringLiteral("The identity service answered without a token"));
  }
  return s;
}

QCoro::Task<AuthSession> RestAuthBackend::signIn(QString email, QString password) {
  const Json a = co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:signInWithPassword"),
                                credentialsBody(email, password));
  co_return _session(a, nullptr);
}

QCoro::Task<AuthSession> RestAuthBackend::signUp(QString email, QString password) {
  const Json a = co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:signUp"),
                                credentialsBody(email, password));
  co_return _session(a, nullptr);
}

QCoro::Task<AuthSession> RestAuthBackend::refresh(AuthSession session) {
  const Json a = co_await _post(m_options.tokenEndpoint, QStringLiteral("/v1/token"), [&] {
    return Json{{"grant_type", "refresh_token"}, {"refresh_token", stdText(session.refreshToken)}};
  }());
  // Passing the session lets _session keep the uid, email or name when neither the answer nor the
  // new token has them.
  co_return _session(a, &session);
}

QCoro::Task<AuthSession> RestAuthBackend::updatePassword(AuthSession session, QString newPassword) {
  const Json a = co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:update"), [&] {
    return Json{{"idToken", stdText(session.idToken)},
                {"password", stdText(newPassword)},
                {"returnSecureToken", true}};
  }());
  // Callers should go on with the returned session, as it holds the tokens from this answer.
  // Unlike updateDisplayName, an answer without an ID token throws here.
  co_return _session(a, &session);
}

QCoro::Task<AuthSession> RestAuthBackend::updateDisplayName(AuthSession session, QString displayName) {
  const Json a = co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:update"), [&] {
    return Json{{"idToken", stdText(session.idToken)},
                {"displayName", stdText(displayName)},
                {"returnSecureToken", true}};
  }());
  // _session throws without an ID token, so an answer that has none keeps the current session and
  // its tokens. The name is set afterwards to hold in both cases.
  AuthSession out = a.contains("idToken") ? _session(a, &session) : session;
  out.user.displayName = displayName;
  co_return out;
}

// The answer's content is not needed: _post throws on a refusal, so finishing normally means the
// service accepted the request. The passed session is not changed.
QCoro::Task<> RestAuthBackend::deleteAccount(AuthSession session) {
  co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:delete"), [&] {
    return Json{{"idToken", stdText(session.idToken)}};
  }());
}

QCoro::Task<> RestAuthBackend::sendPasswordReset(QString email) {
  co_await _post(m_options.identityEndpoint, QStringLiteral("/v1/accounts:sendOobCode"), [&] {
    return Json{{"requestType", "PASSWORD_RESET"}, {"email", stdText(email)}};
  }());
}

// --- storage ---

QString RestStorageBackend::_objectUrl(const QString& path) const {
  // The whole path must be one URL segment, so its slashes are encoded as well: "a/b.png" becomes
  // "a%2Fb.png".
  return m_options.storageEndpoint + QStringLiteral("/v0/b/") + m_options.storageBucket +
         QStringLiteral("/o/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
}

QCoro::Task<QMap<QByteArray, QByteArray>> RestStorageBackend::_headers() {
  QMap<QByteArray, QByteArray> h;
  // With no user signed in, the request goes out without an Authorization header and the service
  // decides whether to allow it.
  if (m_auth.currentUser()) h.insert("Authorization", "Firebase " + (co_await m_auth.idToken()).toUtf8());
  co_return h;
}

void RestStorageBackend::_check(const HttpResult& r, const QString& path) const {
  if (r.status >= 200 && r.status < 300) return;
  const std::optional<Json> json = codec::parse(r.body);
  const Json body = json.value_or(Json());
  // The empty Json makes the code depend on the HTTP status alone; the body only supplies the
  // message. A 404 gets its own code and a message naming the path.
  QString code = restStatusCode(Json(), r.status);
  if (r.status == 404) code = QStringLiteral("not-found");
  const QString message = r.status == 404 ? QStringLiteral("No object exists at '%1'").arg(path)
                                          : restErrorMessage(body, r.status);
  throw CloudException(code, message, r.status, QString::fromUtf8(r.body));
}

// Uploads the bytes in one request and returns the metadata from the answer. The receive timeout
// is at least 60 seconds: a configured 30'000 ms becomes 60'000, while 120'000 stays.
QCoro::Task<StorageMetadata> RestStorageBackend::put(QString path, QByteArray bytes, QString contentType) {
  QUrl url(m_options.storageEndpoint + QStringLiteral("/v0/b/") + m_options.storageBucket +
           QStringLiteral("/o"));
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("uploadType"), QStringLiteral("media"));
  // Encoded first so that characters such as '&' are not read as query syntax: "a&b.png" is sent
  // as "a%26b.png".
  q.addQueryItem(QStringLiteral("name"), QString::fromLatin1(QUrl::toPercentEncoding(path)));
  url.setQuery(q);
  QMap<QByteArray, QByteArray> headers = co_await _headers();
  headers.insert("Content-Type", contentType.toUtf8());
  // Uploads may be large: give them more time to be received.
  const HttpResult r =
      co_await m_http.send(QByteArrayLiteral("POST"), url, bytes, headers, FaultInjector::Service::Storage,
                           std::max(m_options.receiveTimeoutMs, 60'000));
  _check(r, path);
  const std::optional<Json> meta = codec::parse(r.body);
  // The status was already a success here, so the object may be stored even though this throws.
  if (!meta || !meta->is_object()) {
    throw CloudException(QStringLiteral("internal"),
                         QStringLiteral("The storage answer is not JSON (HTTP %1)").arg(r.status), r.status,
                         QString::fromUtf8(r.body));
  }
  // The size comes as text and becomes 0 when missing. The current time stands in for "updated"
  // until a parsable value replaces it below.
  StorageMetadata out{path, text(*meta, "contentType"), text(*meta, "size").toLongLong(), Timestamp::now()};
  if (out.contentType.isEmpty()) out.contentType = contentType;
  if (const auto t = Timestamp::parse(text(*meta, "updated"))) out.updated = *t;
  co_return out;
}

// Without alt=media the service returns the object's metadata, whose tokens are needed to build
// the URL. Both a missing object and one without tokens end in "not-found".
QCoro::Task<QString> RestStorageBackend::downloadUrl(QString path) {
  const HttpResult r = co_await m_http.send(QByteArrayLiteral("GET"), QUrl(_objectUrl(path)), {},
                                            co_await _headers(), FaultInjector::Service::Storage);
  _check(r, path);
  const std::optional<Json> meta = codec::parse(r.body);
  const QString tokens = meta ? text(*meta, "downloadTokens") : QString();
  if (tokens.isEmpty())
    throw CloudException(QStringLiteral("not-found"),
                         QStringLiteral("The object '%1' has no download URL").arg(path));
  // downloadTokens may list several tokens separated by commas; the first is used, so "t1,t2"
  // gives token=t1.
  co_return _objectUrl(path) + QStringLiteral("?alt=media&token=") + tokens.split(QLatin1Char(',')).front();
}

QCoro::Task<QByteArray> RestStorageBackend::get(QString path, qint64 maxBytes) {
  const HttpResult r =
      co_await m_http.send(QByteArrayLiteral("GET"), QUrl(_objectUrl(path) + QStringLiteral("?alt=media")),
                           {}, co_await _headers(), FaultInjector::Service::Storage);
  _check(r, path);
  // Checked on the body already received, so the limit bounds what the caller gets, not what is
  // transferred. A body of exactly maxBytes passes.
  if (r.body.size() > maxBytes) {
    throw CloudException(
        QStringLiteral("invalid-argument"),
        QStringLiteral("The object '%1' is larger than the %2 bytes allowed").arg(path).arg(maxBytes));
  }
  co_return r.body;
}

QCoro::Task<> RestStorageBackend::remove(QString path) {
  const HttpResult r = co_await m_http.send(QByteArrayLiteral("DELETE"), QUrl(_objectUrl(path)), {},
                                            co_await _headers(), FaultInjector::Service::Storage);
  // Removing an object that does not exist throws "not-found"; callers that accept this must catch
  // it.
  _check(r, path);
}

// --- callables ---

QCoro::Task<Map> RestFunctions::call(QString name, Value data, std::optional<QString> idToken,
                                     int timeoutMs) {
  QMap<QByteArray, QByteArray> headers;
  headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
  if (idToken) headers.insert("Authorization", "Bearer " + idToken->toUtf8());
  const QByteArray body = [&] { return codec::dump(Json{{"data", codec::toPlain(data)}}); }();
  const HttpResult r = co_await m_http.send(
      QByteArrayLiteral("POST"), QUrl(m_options.resolvedFunctionsEndpoint() + QLatin1Char('/') + name), body,
      headers, FaultInjector::Service::Functions, timeoutMs);
  const std::optional<Json> json = codec::parse(r.body);
  // Only an object can become the returned Map, so a null, scalar or array result takes the error
  // path below, as does a body that is not JSON.
  if (r.status == 200 && json && json->is_object() && json->contains("result") &&
      (*json)["result"].is_object()) {
    co_return codec::fromPlain((*json)["result"]).toMap();
  }
  const Json parsed = json.value_or(Json());
  // A 200 without a usable result has no error status to map, so 500 is used to choose the code.
  // The exception still reports the real status, 200.
  throw CloudException(restStatusCode(parsed, r.status == 200 ? 500 : r.status),
                       restErrorMessage(parsed, r.status), r.status, QString::fromUtf8(r.body));
}

}  // namespace cloud
