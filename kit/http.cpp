#include "kit/http.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace kit::http {

std::optional<QJsonObject> Response::jsonObject() const {
  if (transportError) return std::nullopt;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

bool Response::isJsonContent() const {
  return contentType.toLower().contains("json");
}

namespace {
QNetworkAccessManager& manager() {
  // One manager per thread: QNetworkAccessManager must be used on the thread that owns it.
  thread_local auto* nam = [] {
    auto* m = new QNetworkAccessManager();
    m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return m;
  }();
  return *nam;
}
}  // namespace

QCoro::Task<Response> send(Request request) {
  QNetworkRequest req(request.url);
  for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
  QNetworkReply* raw = manager().sendCustomRequest(req, request.method, request.body);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw,
                                                                 [](QNetworkReply* r) { r->deleteLater(); });

  auto timedOut = std::make_shared<bool>(false);
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, raw, [raw, timedOut] {
    *timedOut = true;
    raw->abort();
  });
  if (request.connectTimeout.count() > 0) timer.start(request.connectTimeout);
  const auto receive = request.receiveTimeout;
  auto restartReceive = [&timer, receive] {
    if (receive.count() > 0) {
      timer.start(receive);
    } else {
      timer.stop();
    }
  };
  QObject::connect(raw, &QNetworkReply::metaDataChanged, &timer, restartReceive);
  QObject::connect(raw, &QNetworkReply::downloadProgress, &timer, restartReceive);

  if (!raw->isFinished()) co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
  timer.stop();

  Response out;
  out.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = raw->readAll();
  out.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  const auto err = raw->error();
  // An HTTP error status still carries an answer; only failures below HTTP are transport errors.
  const bool httpLevel = out.status > 0 && err >= QNetworkReply::ContentAccessDenied;
  if (*timedOut) {
    out.transportError = true;
    out.timedOut = true;
    out.error = QStringLiteral("timed out");
  } else if (err != QNetworkReply::NoError && !httpLevel) {
    out.transportError = true;
    out.error = raw->errorString();
  }
  co_return out;
}

QCoro::Task<Response> postJson(QUrl url, QJsonObject body, std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds receiveTimeout,
                               QList<QPair<QByteArray, QByteArray>> headers) {
  Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers = std::move(headers);
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  r.connectTimeout = connectTimeout;
  r.receiveTimeout = receiveTimeout;
  co_return co_await send(std::move(r));
}

}  // namespace kit::http
