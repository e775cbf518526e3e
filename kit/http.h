#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace kit::http {

struct Request {
  QByteArray method = "GET";
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Zero means no limit. The connect limit runs until the server's first answer bytes,
  // the receive limit then restarts on every chunk that arrives.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
};

// Every HTTP status is an answer; only transport failures and time-outs are errors.
struct Response {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
  bool transportError = false;
  bool timedOut = false;
  QString error;  // transport failure text

  bool answered() const { return !transportError; }
  // The body as a JSON object, or nullopt for anything else (an HTML page, an array, garbage).
  std::optional<QJsonObject> jsonObject() const;
  bool isJsonContent() const;
};

QCoro::Task<Response> send(Request request);

// Convenience: a JSON POST of `body` with the given limits.
QCoro::Task<Response> postJson(QUrl url, QJsonObject body, std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds receiveTimeout,
                               QList<QPair<QByteArray, QByteArray>> headers = {});

}  // namespace kit::http
