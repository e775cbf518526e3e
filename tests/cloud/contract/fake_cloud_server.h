#pragma once

#include "cloud/embedded/document_store.h"
#include "cloud/loopback_http_server.h"
#include "cloud/value_codec.h"
#include "kit/sqlite.h"

#include <QMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace lumora::test {

// A loopback stand-in for a cloud project's REST services (documents, identity, storage,
// callables) that answers with the services' wire shapes.
class FakeCloudServer {
 public:
  static constexpr const char* kProject = "demo";
  static constexpr const char* kBucket = "demo.appspot.com";

  FakeCloudServer();
  QString baseUrl() const { return m_http->baseUrl(); }
  QString root() const;

  // The next answer, whatever is asked (a broken proxy, a dropped connection).
  void answerNextWith(cloud::HttpResponse response, int times = 1) {
    m_next = std::move(response);
    m_nextTimes = times;
  }
  using Function = std::function<cloud::HttpResponse(const cloud::codec::Json& data, const QString& bearer)>;
  void addFunction(const QString& name, Function fn) { m_functions[name] = std::move(fn); }
  cloud::DocumentStore& store() { return *m_store; }
  int requestCount() const { return m_requests; }

 private:
  cloud::HttpResponse _handle(const cloud::HttpRequest& r);
  cloud::HttpResponse _documents(const cloud::HttpRequest& r, const QString& rest);
  cloud::HttpResponse _identity(const cloud::HttpRequest& r, const QString& action);
  cloud::HttpResponse _storage(const cloud::HttpRequest& r, const QString& rest);

  std::unique_ptr<kit::sql::Database> m_db;
  std::unique_ptr<cloud::DocumentStore> m_store;
  std::unique_ptr<cloud::LoopbackHttpServer> m_http;
  std::optional<cloud::HttpResponse> m_next;
  std::map<QString, Function> m_functions;
  struct Account {
    QString uid, email, password, displayName;
  };
  std::map<QString, Account> m_accounts;  // by lower-case e-mail
  std::map<QString, QString> m_refresh;   // refresh token -> uid
  std::map<QString, std::map<QString, qint64>> m_transactions;
  struct Object {
    QByteArray bytes;
    QString contentType;
    QString token;
  };
  std::map<QString, Object> m_objects;
  int m_requests = 0;
  int m_nextTimes = 0;
  int m_counter = 0;
};

}  // namespace lumora::test
