#pragma once

#include "cloud/value.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cloud {

class Auth;
class CloudApp;

// Who calls a callable and with which rights, as the server sees it.
struct CallContext {
  std::optional<QString> uid;  // none for a call without a signed-in user
  QString email;
  Map claims;
  CloudApp* app = nullptr;  // the embedded services, for handlers that manage accounts or data
};

using CallableHandler = std::function<QCoro::Task<Map>(const CallContext& context, const Value& data)>;

struct CallOptions {
  bool withIdentity = true;  // send the signed-in user's ID token
  int timeoutMs = 70'000;
};

// What Functions needs of a callable transport. Failures: CloudException with the service's
// code and the server's "error.message" as message, else "HTTP <status>".
class FunctionsBackend {
 public:
  virtual ~FunctionsBackend() = default;
  virtual QCoro::Task<Map> call(QString name, Value data, std::optional<QString> idToken, int timeoutMs) = 0;
  // Returns false where handlers cannot run in process (a real project's functions are deployed).
  virtual bool registerHandler(const QString& name, CallableHandler handler) = 0;
};

// Callable functions: a name and a request in, the "result" out.
class Functions {
 public:
  Functions(std::unique_ptr<FunctionsBackend> backend, Auth& auth)
      : m_backend(std::move(backend)), m_auth(auth) {}

  // The answer map (the "result" object).
  QCoro::Task<Map> call(const QString& name, const Value& data, CallOptions options = {});
  bool registerHandler(const QString& name, CallableHandler handler) {
    return m_backend->registerHandler(name, std::move(handler));
  }

 private:
  std::unique_ptr<FunctionsBackend> m_backend;
  Auth& m_auth;
};

}  // namespace cloud
