#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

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

 private:
  void onConnection();

  QTcpServer m_server;
  Handler m_handler;
  QList<HttpRequestRecord> m_requests;
};

}  // namespace lumora::test
