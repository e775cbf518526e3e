/*
 * Sends HTTP requests as coroutines over Qt's network classes and sorts each outcome into an
 * answer or a transport error. Every way in leads to Client::_send, which awaits the hook, starts
 * the request, guards it with two timers and waits for the reply. Client::close() aborts the
 * replies recorded in m_inFlight, which resumes their waiting coroutines. Since a client may be
 * destroyed while a request waits, _send holds its own share of the m_alive flag and checks it
 * before touching members again.
 */
#include "kit/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoroNetworkReply>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace kit::http {

std::optional<OrderedJson> Response::json() const {
  if (transportError) return std::nullopt;
  return parseJson(body);
}

std::optional<QVariantMap> Response::jsonObject() const {
  const std::optional<OrderedJson> parsed = json();
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return fromOrderedJson(*parsed).toMap();
}

// Matches a part of the type in any case, so "application/problem+json" and "application/json;
// charset=utf-8" both count.
bool Response::isJsonContent() const {
  return contentType.toLower().contains("json");
}

namespace {

QNetworkAccessManager& threadManager() {
  // One manager per thread: QNetworkAccessManager must be used on the thread that owns it.
  thread_local auto* nam = [] {
    auto* m = new QNetworkAccessManager();
    // Follows redirects, except from https to http.
    m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return m;
  }();
  return *nam;
}

const QString kClosing = QStringLiteral("the client is closing");

Response closingResponse() {
  Response out;
  out.transportError = true;
  out.error = kClosing;
  return out;
}

}  // namespace

Client::Client(QNetworkAccessManager* network) : m_network(network) {}

// The flag falls before close(), so a request resumed by the abort already sees the client as gone
// and leaves m_inFlight alone.
Client::~Client() {
  *m_alive = false;
  close();
}

void Client::close() {
  // Set before the aborts, so a caller resumed by one cannot start a new request here.
  m_closed = true;
  // Aborting finishes a reply at once and its request leaves the set meanwhile: walk a copy.
  std::vector<QPointer<QNetworkReply>> open;
  // QPointer turns null when its reply is deleted, which covers replies that go away while earlier
  // ones are being aborted.
  for (QNetworkReply* r : m_inFlight) open.emplace_back(r);
  for (const QPointer<QNetworkReply>& r : open) {
    if (r) r->abort();
  }
}

// Works at any moment: before the request starts, _send finds the flag and sends nothing; while it
// runs, m_abort ends it; afterwards m_abort is empty and only the flag is set.
void Interrupt::timeOut() {
  m_timedOut = true;
  if (m_abort) m_abort();
}

QCoro::Task<Response> Client::send(Request request) {
  return _send(std::move(request), {}, {});
}

QCoro::Task<Response> Client::sendStreamed(Request request, BodyChunks chunks,
                                           std::shared_ptr<Interrupt> interrupt) {
  return _send(std::move(request), std::move(chunks), std::move(interrupt));
}

namespace {

// Before the status line has arrived the attribute is empty and reads as 0, which is no success.
bool successStatus(const QNetworkReply* reply) {
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  return status >= 200 && status < 300;
}

Response interruptedResponse() {
  Response out;
  out.transportError = true;
  out.timedOut = true;
  out.error = QStringLiteral("timed out");
  return out;
}

}  // namespace

QCoro::Task<Response> Client::_send(Request request, BodyChunks chunks,
                                    std::shared_ptr<Interrupt> interrupt) {
  // This copy outlives the client, so it can be read after each wait when `this` may no longer be
  // valid.
  const std::shared_ptr<bool> alive = m_alive;
  if (m_beforeSend) {
    // A copy, because the client and its m_beforeSend may be replaced or destroyed while the hook
    // is waiting.
    const BeforeSend hook = m_beforeSend;
    co_await hook(request);
    if (!*alive) co_return closingResponse();
  }
  // Tested after the hook, since the client may have been closed or the interrupt fired during
  // that wait.
  if (m_closed) co_return closingResponse();
  if (interrupt && interrupt->m_timedOut) co_return interruptedResponse();

  QNetworkRequest req(request.url);
  // setRawHeader replaces an earlier value, so of a repeated name the last one is sent.
  for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
  QNetworkAccessManager& network = m_network ? *m_network : threadManager();
  QNetworkReply* raw = network.sendCustomRequest(req, request.method, request.body);
  // deleteLater, because the coroutine may be resumed from within one of the reply's own signals,
  // where deleting it directly would pull it from under its caller.
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw,
                                                                 [](QNetworkReply* r) { r->deleteLater(); });

  auto timedOut = std::make_shared<bool>(false);
  // Marks the time-out before aborting: abort() finishes the reply at once, and the code after the
  // wait tells a time-out from a closing client by this flag alone.
  const auto expire = [raw, timedOut] {
    *timedOut = true;
    raw->abort();
  };
  QTimer connectTimer;
  connectTimer.setSingleShot(true);
  QObject::connect(&connectTimer, &QTimer::timeout, raw, expire);
  QTimer receiveTimer;
  receiveTimer.setSingleShot(true);
  QObject::connect(&receiveTimer, &QTimer::timeout, raw, expire);
  if (request.connectTimeout.count() > 0) connectTimer.start(request.connectTimeout);
  const auto receive = request.receiveTimeout;
  // start() on a running timer begins the period again: with a limit of 5000 ms, progress at 4000
  // ms moves the deadline to 9000 ms.
  auto restartReceive = [&receiveTimer, receive] {
    if (receive.count() > 0) receiveTimer.start(receive);
  };
  restartReceive();
  // The arrival of the answer's headers ends the connect phase; from then on only the receive
  // limit applies.
  QObject::connect(raw, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
  QObject::connect(raw, &QNetworkReply::metaDataChanged, &receiveTimer, restartReceive);
  QObject::connect(raw, &QNetworkReply::downloadProgress, &receiveTimer, restartReceive);
  QObject::connect(raw, &QNetworkReply::uploadProgress, &receiveTimer, restartReceive);
  if (chunks) {
    // An error answer's body is read whole at the end: its caller wants the error, not pieces of it.
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, chunks] {
      if (successStatus(raw)) {
        const QByteArray piece = raw->readAll();
        if (!piece.isEmpty()) chunks(piece);
      }
    });
  }
  if (interrupt) interrupt->m_abort = expire;

  m_inFlight.insert(raw);
  // A reply that is already finished will not signal its end again, so there is nothing to wait
  // for.
  if (!raw->isFinished()) co_await raw;
  // If the client has been destroyed its set is gone too, so only the shared flag is read.
  if (*alive) m_inFlight.erase(raw);
  // The caller may keep the interrupt longer than the reply lives, and a later timeOut() must not
  // abort a deleted reply.
  if (interrupt) interrupt->m_abort = nullptr;
  connectTimer.stop();
  receiveTimer.stop();

  Response out;
  out.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // An aborted reply is closed: there is nothing left to read.
  if (raw->isOpen()) out.body = raw->readAll();
  // Bytes that readyRead did not deliver are the last piece. After a time-out they are dropped,
  // and in both cases the response's body stays empty.
  if (chunks && successStatus(raw)) {
    if (!out.body.isEmpty() && !*timedOut) chunks(out.body);
    out.body.clear();
  }
  out.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray();
  const auto err = raw->error();
  // An HTTP error status still carries an answer; only failures below HTTP are transport errors.
  const bool httpLevel = out.status > 0 && err >= QNetworkReply::ContentAccessDenied;
  // Comes first because a time-out also ends in OperationCanceledError and would otherwise be
  // reported as a closing client.
  if (*timedOut) {
    out.transportError = true;
    out.timedOut = true;
    out.error = QStringLiteral("timed out");
  } else if (err == QNetworkReply::OperationCanceledError) {
    // Only the timers and close() abort a request.
    out.transportError = true;
    out.error = kClosing;
  } else if (err != QNetworkReply::NoError && !httpLevel) {
    out.transportError = true;
    out.error = raw->errorString();
  }
  co_return out;
}

namespace {
Client& defaultClient() {
  // One client per thread, matching the manager per thread that it uses.
  thread_local Client client;
  return client;
}
}  // namespace

QCoro::Task<Response> send(Request request) {
  return defaultClient().send(std::move(request));
}

QCoro::Task<Response> sendStreamed(Request request, BodyChunks chunks, std::shared_ptr<Interrupt> interrupt) {
  return defaultClient().sendStreamed(std::move(request), std::move(chunks), std::move(interrupt));
}

QCoro::Task<Response> postJson(QUrl url, QVariantMap body, std::chrono::milliseconds connectTimeout,
                               std::chrono::milliseconds receiveTimeout,
                               QList<QPair<QByteArray, QByteArray>> headers) {
  Request r;
  r.method = "POST";
  r.url = std::move(url);
  r.headers = std::move(headers);
  // Appended last, so it replaces a Content-Type given by the caller.
  r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  r.body = compactJson(toOrderedJson(body));
  r.connectTimeout = connectTimeout;
  r.receiveTimeout = receiveTimeout;
  co_return co_await send(std::move(r));
}

}  // namespace kit::http
