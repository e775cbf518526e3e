#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace cloud {

struct HttpRequest {
  QByteArray method;
  QString path;  // percent-decoded path without the query
  QByteArray rawPath;
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct HttpResponse {
  int status = 200;
  QByteArray contentType = "application/json; charset=utf-8";
  QByteArray body;
  QMap<QByteArray, QByteArray> headers;
  bool close = false;  // drop the connection without an answer (a failing network)
};

// A small HTTP/1.1 server bound to 127.0.0.1 only: one request per connection, bounded
// header and body sizes, answered by a handler on the UI thread.
class LoopbackHttpServer : public QObject {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  explicit LoopbackHttpServer(Handler handler, qint64 maxBodyBytes = 64LL * 1024 * 1024,
                              QObject* parent = nullptr);
  ~LoopbackHttpServer() override;

  // Port 0 picks a free one. Returns false when the port cannot be bound.
  bool listen(quint16 port = 0);
  quint16 port() const;
  QString baseUrl() const;  // "http://127.0.0.1:PORT"

 private:
  void _onConnection();
  void _onReadable(QTcpSocket* socket);

  Handler m_handler;
  qint64 m_maxBody;
  QTcpServer* m_server;
};

QByteArray httpReason(int status);

}  // namespace cloud
