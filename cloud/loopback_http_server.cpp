/*
 * Answers HTTP requests on the loopback address through one handler function. _onConnection hooks
 * up each accepted socket, and _onReadable runs whenever bytes arrive. Until a request is
 * complete, its bytes wait in the socket's "buffer" property and are parsed from the start on the
 * next arrival. Once complete, the request goes to the handler, whose answer is written before the
 * connection closes; the "answered" property makes later bytes be ignored.
 */
#include "cloud/loopback_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace cloud {

namespace {
constexpr int kMaxHeaderBytes = 64 * 1024;
constexpr int kIdleMs = 30'000;
}  // namespace

// A code without its own phrase, such as the 431 sent below, goes out as "Status"; HTTP clients go
// by the number.
QByteArray httpReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, qint64 maxBodyBytes, QObject* parent)
    : QObject(parent),
      m_handler(std::move(handler)),
      m_maxBody(maxBodyBytes),
      m_server(new QTcpServer(this)) {
  connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::_onConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen(quint16 port) {
  return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 LoopbackHttpServer::port() const {
  return m_server->serverPort();
}

// Meaningful once listen() has succeeded: before that, the port in the address is 0.
QString LoopbackHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::_onConnection() {
  // One signal can stand for several waiting connections, so the loop takes them until none is
  // left.
  while (QTcpSocket* socket = m_server->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A client that never finishes its request does not keep the socket forever.
    QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
  }
}

void LoopbackHttpServer::_onReadable(QTcpSocket* socket) {
  if (socket->property("answered").toBool()) return;
  QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
  // Marks the socket first, so that no request is answered twice. With `close` set the connection
  // drops without a byte; otherwise disconnectFromHost() still lets the written answer go out
  // before closing.
  auto reply = [socket](const HttpResponse& r) {
    socket->setProperty("answered", true);
    if (r.close) {
      socket->abort();
      return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + httpReason(r.status) + "\r\n";
    out += "Content-Type: " + r.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    for (auto it = r.headers.begin(); it != r.headers.end(); ++it)
      out += it.key() + ": " + it.value() + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += r.body;
    socket->write(out);
    socket->disconnectFromHost();
  };
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) {
    if (buffer.size() > kMaxHeaderBytes) {
      reply(HttpResponse{431, "text/plain", "headers too large", {}, false});
      return;
    }
    socket->setProperty("buffer", buffer);
    return;
  }
  HttpRequest req;
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  if (first.size() < 3) {
    reply(HttpResponse{400, "text/plain", "bad request line", {}, false});
    return;
  }
  req.method = first[0];
  const QByteArray target = first[1];
  // The query is cut off before decoding, so an encoded question mark stays in the path.
  // "/a%20b?x=1" gives rawPath "/a%20b", path "/a b" and the query x=1.
  const int q = target.indexOf('?');
  req.rawPath = q < 0 ? target : target.left(q);
  req.path = QUrl::fromPercentEncoding(req.rawPath);
  if (q >= 0) req.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const int colon = line.indexOf(':');
    if (colon > 0) req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
  }
  bool ok = true;
  // Without this header the length is 0 and the request has no body.
  const qint64 length = req.headers.value("content-length", "0").toLongLong(&ok);
  if (!ok || length < 0 || length > m_maxBody) {
    reply(HttpResponse{413, "text/plain", "body too large", {}, false});
    return;
  }
  const QByteArray body = buffer.mid(headerEnd + 4);
  // The body is still arriving, so all bytes are kept, headers included, for the next round.
  if (body.size() < length) {
    socket->setProperty("buffer", buffer);
    return;
  }
  req.body = body.left(length);
  reply(m_handler(req));
}

}  // namespace cloud
