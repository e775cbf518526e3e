/*
 * Sends requests for the REST backend and turns transport failures into CloudException. send()
 * fills in the limits and the service's channel, waits for the answer and hands back whatever HTTP
 * status came. sendJson() builds on it, writing the body as JSON and parsing the answer, still
 * without judging the status. Callers do that, using restStatusCode and restErrorMessage to make a
 * code and a text out of an error answer.
 */
#include "cloud/rest/http_client.h"

#include "cloud/cloud_exception.h"

#include <chrono>

namespace cloud {

HttpClient::HttpClient(QNetworkAccessManager& network, FaultInjector& faults, int connectMs, int receiveMs)
    : m_client(&network), m_connectMs(connectMs), m_receiveMs(receiveMs) {
  // The hook gets back the service that send() stored in `channel` as an int, so both casts must
  // stay in step. The injector is captured by reference and must outlive the requests that pass
  // through here.
  m_client.setBeforeSend([&faults](const kit::http::Request& request) {
    return faults.beforeCall(static_cast<FaultInjector::Service>(request.channel));
  });
}

QCoro::Task<HttpResult> HttpClient::send(QByteArray method, QUrl url, QByteArray body,
                                         QMap<QByteArray, QByteArray> headers, FaultInjector::Service service,
                                         int receiveMs) {
  kit::http::Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.body = std::move(body);
  for (auto it = headers.begin(); it != headers.end(); ++it) request.headers.append({it.key(), it.value()});
  request.channel = static_cast<int>(service);
  // Zero or less means the client's own limit: with m_receiveMs at 30000, passing 0 gives 30000
  // and passing 5000 gives 5000.
  const int receive = receiveMs > 0 ? receiveMs : m_receiveMs;
  request.receiveTimeout = std::chrono::milliseconds(receive);
  request.connectTimeout = std::chrono::milliseconds(m_connectMs);
  const kit::http::Response r = co_await m_client.send(std::move(request));
  if (!r.answered()) {
    const QString why = r.timedOut ? QStringLiteral("the request timed out") : r.error;
    throw CloudException(FaultInjector::offlineCode(service),
                         QStringLiteral("The service cannot be reached: %1").arg(why));
  }
  HttpResult out;
  out.status = r.status;
  out.body = r.body;
  out.contentType = r.contentType;
  co_return out;
}

void HttpClient::close() {
  m_client.close();
}

QCoro::Task<std::pair<int, codec::Json>> HttpClient::sendJson(QByteArray method, QUrl url,
                                                              std::optional<codec::Json> body,
                                                              QMap<QByteArray, QByteArray> headers,
                                                              FaultInjector::Service service,
                                                              QString nonJsonCode, int receiveMs) {
  QByteArray payload;
  // Without a body the payload stays empty and no content type is added; with one, any
  // Content-Type from the caller is replaced.
  if (body) {
    payload = codec::dump(*body);
    headers.insert("Content-Type", "application/json");
  }
  const HttpResult r = co_await send(method, url, payload, headers, service, receiveMs);
  std::optional<codec::Json> json = codec::parse(r.body);
  if (!json) {
    // The message quotes at most the first 200 bytes, while the exception also carries the status
    // and the whole body.
    throw CloudException(nonJsonCode,
                         QStringLiteral("The server's answer is not JSON (HTTP %1): %2")
                             .arg(r.status)
                             .arg(QString::fromUtf8(r.body.left(200))),
                         r.status, QString::fromUtf8(r.body));
  }
  co_return std::make_pair(r.status, std::move(*json));
}

// The status named in the body wins because it is finer than the HTTP number: a 400 with
// "FAILED_PRECONDITION" gives "failed-precondition", a bare 400 "invalid-argument". A body of
// another shape, such as a list, leaves just the number to go by.
QString restStatusCode(const codec::Json& body, int httpStatus) {
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const codec::Json& e = body["error"];
    if (e.contains("status") && e["status"].is_string()) {
      QString s = QString::fromStdString(e["status"].get<std::string>()).toLower();
      s.replace(QLatin1Char('_'), QLatin1Char('-'));
      if (!s.isEmpty()) return s;
    }
  }
  switch (httpStatus) {
    case 400: return QStringLiteral("invalid-argument");
    case 401: return QStringLiteral("unauthenticated");
    case 403: return QStringLiteral("permission-denied");
    case 404: return QStringLiteral("not-found");
    case 409: return QStringLiteral("aborted");
    case 412: return QStringLiteral("failed-precondition");
    case 429: return QStringLiteral("resource-exhausted");
    case 503: return QStringLiteral("unavailable");
    case 504: return QStringLiteral("deadline-exceeded");
    default: return QStringLiteral("internal");
  }
}

// A message that is not a string is shown as its JSON text. With no message at all, status 502
// reads "HTTP 502".
QString restErrorMessage(const codec::Json& body, int httpStatus) {
  if (body.is_object() && body.contains("error") && body["error"].is_object()) {
    const codec::Json& e = body["error"];
    if (e.contains("message") && !e["message"].is_null()) {
      return e["message"].is_string() ? QString::fromStdString(e["message"].get<std::string>())
                                      : QString::fromStdString(e["message"].dump());
    }
  }
  return QStringLiteral("HTTP %1").arg(httpStatus);
}

}  // namespace cloud
