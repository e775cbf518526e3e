#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <deque>
#include <functional>

namespace lumora::test {

struct HttpRequestRecord {
  QByteArray method;
  QString path;  // without the query
  QUrlQuery query;
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct HttpReply {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;
  int delayMs = 0;      // answer late (time-out tests)
  bool hangUp = false;  // close without answering
  // A streamed answer: the head goes out at once (chunked), then each part only when the test calls
  // releasePart(), so the test decides the gaps; the body ends and the connection closes after the last part.
  bool streamed = false;
  QList<QByteArray> parts;
};

// A loopback HTTP/1.1 server for tests: records every request and answers through a handler.
class HttpTestServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<HttpReply(const HttpRequestRecord&)>;

  explicit HttpTestServer(Handler handler = {});
  ~HttpTestServer() override;

  void setHandler(Handler handler) { m_handler = std::move(handler); }
  quint16 port() const { return m_server.serverPort(); }
  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
  const QList<HttpRequestRecord>& requests() const { return m_requests; }
  void clearRequests() { m_requests.clear(); }

  // Writes the next held part of the oldest streamed answer still open (closing it after its last part);
  // false when no open stream holds a part.
  bool releasePart();
  // Streamed answers whose connection is still open.
  int openStreams();

 private:
  struct OpenStream {
    QPointer<QTcpSocket> socket;
    QList<QByteArray> parts;
  };

  void onConnection();
  void _dropClosedStreams();

  QTcpServer m_server;
  Handler m_handler;
  QList<HttpRequestRecord> m_requests;
  std::deque<OpenStream> m_streams;
};

}  // namespace lumora::test
