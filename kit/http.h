#pragma once

#include "kit/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>

class QNetworkAccessManager;
class QNetworkReply;

namespace kit::http {

struct Request {
  QByteArray method = "GET";
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Zero means no limit. The connect limit runs from the start until the server's first answer bytes;
  // the receive limit is the longest silence allowed, restarted by every chunk sent or received.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
  // The caller's own kind of request, handed to the client's before-send hook (the cloud client tells its
  // services apart by it).
  int channel = 0;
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
  // The body as JSON, or nullopt when it is no JSON at all (an HTML page, garbage) or nothing came back.
  std::optional<OrderedJson> json() const;
  // The body as a JSON object, or nullopt for anything else (an array, an HTML page, garbage).
  std::optional<QVariantMap> jsonObject() const;
  bool isJsonContent() const;
};

// Ends one streamed request on its caller's word, for a limit the caller keeps on its own clock. The
// request then ends as a time-out; what was handed on before stays handed on.
class Interrupt {
 public:
  void timeOut();
  bool timedOut() const { return m_timedOut; }

 private:
  friend class Client;
  std::function<void()> m_abort;
  bool m_timedOut = false;
};

// Receives the body of a successful (2xx) answer in pieces, in order, as the bytes arrive.
using BodyChunks = std::function<void(const QByteArray&)>;

// An HTTP client: the time limits of each request, a hook before every request, and the requests in flight,
// so that closing the client ends them instead of leaving their callers waiting.
class Client {
 public:
  // `network` must outlive the client; none: the calling thread's shared manager.
  explicit Client(QNetworkAccessManager* network = nullptr);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Awaited before every request; it may wait (a test delay) or throw, and its exception reaches the caller
  // of send() (a test fault).
  using BeforeSend = std::function<QCoro::Task<>(const Request&)>;
  void setBeforeSend(BeforeSend hook) { m_beforeSend = std::move(hook); }

  // Ends every request in flight and refuses new ones: both come back as transport errors ("the client is
  // closing"). Called while those who wait on them still exist.
  void close();
  bool isClosed() const { return m_closed; }

  QCoro::Task<Response> send(Request request);
  // As send(), but the body of a successful answer goes to `chunks` as it arrives and the response's body
  // stays empty; any other status keeps its whole body in the response, as send() does.
  QCoro::Task<Response> sendStreamed(Request request, BodyChunks chunks,
                                     std::shared_ptr<Interrupt> interrupt = {});

 private:
  QCoro::Task<Response> _send(Request request, BodyChunks chunks, std::shared_ptr<Interrupt> interrupt);

  QNetworkAccessManager* m_network;
  BeforeSend m_beforeSend;
  bool m_closed = false;
  std::set<QNetworkReply*> m_inFlight;
  // Tells requests still running that the client is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The process's default client (the calling thread's manager, no hook).
QCoro::Task<Response> send(Request request);

QCoro::Task<Response> sendStreamed(Request request, BodyChunks chunks,
                                   std::shared_ptr<Interrupt> interrupt = {});

// Convenience: a JSON POST of `body` (compact kit JSON) with the given limits, through the default client.
QCoro::Task<Response> postJson(QUrl url, QVariantMap body, std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds receiveTimeout,
                               QList<QPair<QByteArray, QByteArray>> headers = {});

}  // namespace kit::http
