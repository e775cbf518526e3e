#pragma once

#include "cloud/fault_injector.h"
#include "cloud/value_codec.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QUrl>

#include <set>

class QNetworkAccessManager;
class QNetworkReply;

namespace cloud {

struct HttpResult {
  int status = 0;
  QByteArray body;
  QByteArray contentType;
};

// HTTP for the REST backend: every request has a connect limit (until the answer begins) and
// a receive limit (longest silence while it arrives). A transport failure or time-out fails
// with the service's offline code ("unavailable" or "network-request-failed"); every HTTP
// status is handed back.
class HttpClient {
 public:
  HttpClient(QNetworkAccessManager& network, FaultInjector& faults, int connectMs, int receiveMs)
      : m_network(network), m_faults(faults), m_connectMs(connectMs), m_receiveMs(receiveMs) {}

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
  QNetworkAccessManager& m_network;
  FaultInjector& m_faults;
  int m_connectMs;
  int m_receiveMs;
  bool m_closed = false;
  std::set<QNetworkReply*> m_inFlight;
};

// "NOT_FOUND" -> "not-found"; falls back to the HTTP status.
QString restStatusCode(const codec::Json& body, int httpStatus);
QString restErrorMessage(const codec::Json& body, int httpStatus);

}  // namespace cloud
