#include "cloud/rest/http_client.h"

#include "cloud/cloud_exception.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace cloud {

QCoro::Task<HttpResult> HttpClient::send(QByteArray method, QUrl url, QByteArray body,
                                         QMap<QByteArray, QByteArray> headers, FaultInjector::Service service,
                                         int receiveMs) {
  co_await m_faults.beforeCall(service);
  if (m_closed) {
    throw CloudException(FaultInjector::offlineCode(service),
                         QStringLiteral("The service cannot be reached: the client is closing"));
  }
  QNetworkRequest request(url);
  request.setTransferTimeout(receiveMs > 0 ? receiveMs : m_receiveMs);
  for (auto it = headers.begin(); it != headers.end(); ++it) request.setRawHeader(it.key(), it.value());
  std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
  auto timedOut = std::make_shared<bool>(false);
  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  QPointer<QNetworkReply> guard(reply.get());
  QObject::connect(&connectTimer, &QTimer::timeout, [guard, timedOut] {
    *timedOut = true;
    if (guard) guard->abort();
  });
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
  connectTimer.start(m_connectMs);
  m_inFlight.insert(reply.get());
  co_await reply.get();
  m_inFlight.erase(reply.get());  // the client is still there: close() aborts before it goes
  connectTimer.stop();
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (status == 0) {
    const QString why = *timedOut || reply->error() == QNetworkReply::OperationCanceledError
                            ? QStringLiteral("the request timed out")
                            : reply->errorString();
    throw CloudException(FaultInjector::offlineCode(service),
                         QStringLiteral("The service cannot be reached: %1").arg(why));
  }
  HttpResult r;
  r.status = status;
  r.body = reply->readAll();
  r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  co_return r;
}

void HttpClient::close() {
  m_closed = true;
  std::vector<QPointer<QNetworkReply>> open;
  for (QNetworkReply* r : m_inFlight) open.emplace_back(r);
  for (const QPointer<QNetworkReply>& r : open) {
    if (r) r->abort();
  }
}

QCoro::Task<std::pair<int, codec::Json>> HttpClient::sendJson(QByteArray method, QUrl url,
                                                              std::optional<codec::Json> body,
                                                              QMap<QByteArray, QByteArray> headers,
                                                              FaultInjector::Service service,
                                                              QString nonJsonCode, int receiveMs) {
  QByteArray payload;
  if (body) {
    payload = codec::dump(*body);
    headers.insert("Content-Type", "application/json");
  }
  const HttpResult r = co_await send(method, url, payload, headers, service, receiveMs);
  std::optional<codec::Json> json = codec::parse(r.body);
  if (!json) {
    throw CloudException(nonJsonCode,
                         QStringLiteral("The server's answer is not JSON (HTTP %1): %2")
                             .arg(r.status)
                             .arg(QString::fromUtf8(r.body.left(200))),
                         r.status, QString::fromUtf8(r.body));
  }
  co_return std::make_pair(r.status, std::move(*json));
}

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
