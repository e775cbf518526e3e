/*
 * Gathers the bytes of each loopback connection until a whole request is there, records it and
 * sends what the handler returns. A plain reply carries its length and closes the connection, at
 * once or after its delay; a streamed one sends just its head and joins a queue. releasePart()
 * then feeds the oldest live stream of that queue. Requests are met from socket signals, so the
 * event loop of the server's thread has to run while a test waits for an answer.
 */
#include "support/http_test_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace lumora::test {

HttpTestServer::HttpTestServer(Handler handler) : m_handler(std::move(handler)) {
  // Port 0 lets the system pick a free port; port() and baseUrl() report the one chosen.
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

HttpTestServer::~HttpTestServer() {
  m_server.close();
}

void HttpTestServer::onConnection() {
  while (QTcpSocket* socket = m_server.nextPendingConnection()) {
    // Shared by every readyRead of this socket, as a request may arrive in several pieces.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const int headerEnd = buffer->indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
      HttpRequestRecord rec;
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      rec.method = first.value(0);
      const QUrl url(QString::fromUtf8(first.value(1)));
      rec.path = url.path(QUrl::FullyDecoded);
      rec.query = QUrlQuery(url);
      for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
          rec.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
      }
      const int length = rec.headers.value("content-length", "0").toInt();
      // With the blank line found at 100 and a length of 20, nothing is answered before 124 bytes
      // are in.
      if (buffer->size() < headerEnd + 4 + length) return;
      rec.body = buffer->mid(headerEnd + 4, length);
      buffer->clear();
      // Recorded before the handler runs, so requests() already holds the request being answered.
      m_requests.append(rec);
      const HttpReply reply = m_handler ? m_handler(rec) : HttpReply{404, "text/plain", "no handler"};
      // The client may leave during the delay and the socket be deleted; the guard is then null.
      QPointer<QTcpSocket> guard(socket);
      auto answer = [this, guard, reply] {
        if (!guard) return;
        if (reply.hangUp) {
          guard->abort();
          return;
        }
        if (reply.streamed) {
          // Chunked, as the services stream: the end of the body is told apart from a broken connection.
          guard->write("HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " +
                       reply.contentType + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
          guard->flush();
          m_streams.push_back(OpenStream{guard, reply.parts});
          return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) +
                         " X\r\nContent-Type: " + reply.contentType +
                         "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                         "\r\nConnection: close\r\n\r\n" + reply.body;
        guard->write(out);
        guard->flush();
        guard->disconnectFromHost();
      };
      if (reply.delayMs > 0) {
        QTimer::singleShot(reply.delayMs, socket, answer);
      } else {
        answer();
      }
    });
  }
}

void HttpTestServer::_dropClosedStreams() {
  std::erase_if(m_streams, [](const OpenStream& s) {
    return !s.socket || s.socket->state() != QAbstractSocket::ConnectedState;
  });
}

// With parts "a" and "b", the first call sends "a", the second sends "b" and ends the body, and
// both return true; a third finds no stream. A stream begun without parts is ended by a call that
// returns false.
bool HttpTestServer::releasePart() {
  _dropClosedStreams();
  if (m_streams.empty()) return false;
  OpenStream& stream = m_streams.front();
  const bool released = !stream.parts.isEmpty();
  if (released) {
    const QByteArray part = stream.parts.takeFirst();
    // Chunk sizes are hexadecimal: 26 bytes go out as "1a". An empty part is not written, since a
    // chunk of size 0 would end the body.
    if (!part.isEmpty()) stream.socket->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
  }
  if (stream.parts.isEmpty()) {
    stream.socket->write("0\r\n\r\n");
    stream.socket->disconnectFromHost();
    m_streams.pop_front();
  } else {
    stream.socket->flush();
  }
  return released;
}

int HttpTestServer::openStreams() {
  _dropClosedStreams();
  return static_cast<int>(m_streams.size());
}

}  // namespace lumora::test

// Its meta-object code is compiled with this file: on its own it would parse the Qt headers again.
#include "moc_http_test_server.cpp"
