/*
 * Runs callable functions in process: a call passes the fault check, finds its handler by name,
 * turns the ID token into a caller context and awaits the handler. Data and answer are both
 * converted to plain JSON form and back.
 */
#include "cloud/embedded/embedded_functions.h"

#include "cloud/cloud_exception.h"
#include "cloud/value_codec.h"
#include "kit/async.h"

#include <cstdio>

namespace cloud {

bool EmbeddedFunctions::registerHandler(const QString& name, CallableHandler handler) {
  m_handlers[name] = std::move(handler);
  return true;
}

QCoro::Task<Map> EmbeddedFunctions::call(QString name, Value data, std::optional<QString> idToken,
                                         int timeoutMs) {
  co_await m_faults.beforeCall(FaultInjector::Service::Functions);
  const auto it = m_handlers.find(name);
  if (it == m_handlers.end()) {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("HTTP 404"), 404,
                         QStringLiteral("Function not found"));
  }
  CallContext context;
  context.app = m_app;
  // A call without a token still runs, with no user filled in; a token that is given must verify,
  // or the handler is not started.
  if (idToken) {
    const std::optional<TokenInfo> info = m_identity.verifyIdToken(*idToken);
    if (!info)
      throw CloudException(QStringLiteral("unauthenticated"), QStringLiteral("Unauthenticated"), 401);
    context.uid = info->uid;
    context.email = info->email;
    context.claims = info->claims;
  }
  // The request and answer cross a JSON boundary, as they would on the wire.
  const Value request = codec::fromPlain(codec::toPlain(data));
  // The copy keeps the handler alive while the call is suspended, even if the name is registered
  // again meanwhile.
  CallableHandler handler = it->second;
  try {
    const Map answer = co_await handler(context, request);
    co_return codec::fromPlain(codec::toPlain(Value(answer))).toMap();
  } catch (const CloudException&) {
    // A handler's own CloudException keeps its code and message for the caller.
    throw;
  } catch (...) {
    // A server hides its internal failure from callers; the log keeps it.
    std::fprintf(stderr, "[cloud] callable %s failed: %s\n", qPrintable(name),
                 qPrintable(kit::describeException(std::current_exception())));
    throw CloudException(QStringLiteral("internal"), QStringLiteral("INTERNAL"), 500);
  }
}

}  // namespace cloud
