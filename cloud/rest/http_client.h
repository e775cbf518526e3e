#pragma once

#include "cloud/fault_injector.h"
#include "cloud/value_codec.h"
#include "kit/http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QUrl>

class QNetworkAccessManager;

namespace cloud {

struct HttpResult {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
};

// HTTP for the REST backend, over kit's client: every request has a connect limit (until the
// answer begins) and a receive limit (longest silence while it arrives), and passes the test
// faults of its service first. A transport failure or time-out fails with the service's offline
// code ("unavailable" or "network-request-failed"); every HTTP status is handed back.
class HttpClient {
 public:
  HttpClient(QNetworkAccessManager& network, FaultInjector& faults, int connectMs, int receiveMs);

  // Ends every request in flight (they fail as unreachable) and refuses new ones: called while
  // the services that wait on them still exist, so that none waits forever on a gone client.
  void close();

  QCoro::Task<HttpResult> send(QByteArray method, QUrl url, QByteArray body,
                               QMap<QByteArray, QByteArray> headers, FaultInjector::Service service,
                               int receiveMs = 0);

  // JSON in, JSON out; a body that is not JSON fails with `nonJsonCode`.
  QCoro::Task<std::pair<int, codec::Json>> sendJson(QByteArray method, QUrl url,
                                                    std::optional<codec::Json> body,
                                                    QMap<QByteArray, QByteArray> headers,
                                                    FaultInjector::Service service, QString nonJsonCode,
                                                    int receiveMs = 0);

 private:
  kit::http::Client m_client;
  int m_connectMs;
  int m_receiveMs;
};

// "NOT_FOUND" -> "not-found"; falls back to the HTTP status.
QString restStatusCode(const codec::Json& body, int httpStatus);
QString restErrorMessage(const codec::Json& body, int httpStatus);

}  // namespace cloud
