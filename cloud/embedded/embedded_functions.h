#pragma once

#include "cloud/embedded/embedded_identity.h"
#include "cloud/fault_injector.h"
#include "cloud/functions.h"

#include <map>

namespace cloud {

// Callables answered in process by registered handlers; an unregistered name fails as an
// undeployed function does (HTTP 404, "not-found").
class EmbeddedFunctions final : public FunctionsBackend {
 public:
  EmbeddedFunctions(EmbeddedIdentity& identity, FaultInjector& faults, CloudApp* app)
      : m_identity(identity), m_faults(faults), m_app(app) {}

  QCoro::Task<Map> call(QString name, Value data, std::optional<QString> idToken, int timeoutMs) override;
  bool registerHandler(const QString& name, CallableHandler handler) override;

 private:
  EmbeddedIdentity& m_identity;
  FaultInjector& m_faults;
  CloudApp* m_app;
  std::map<QString, CallableHandler> m_handlers;
};

}  // namespace cloud
