/*
 * Checks a callable's name, then passes the request to the backend, with an ID token if wanted and
 * a user is signed in.
 */
#include "cloud/functions.h"

#include "cloud/auth.h"
#include "cloud/cloud_exception.h"

namespace cloud {

QCoro::Task<Map> Functions::call(const QString& name, const Value& data, CallOptions options) {
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('?')))
    throwInvalid(QStringLiteral("Invalid function name '%1'").arg(name));
  // Copied before the token await, during which the caller's data may go away.
  Value request = data;
  std::optional<QString> token;
  if (options.withIdentity && m_auth.currentUser()) token = co_await m_auth.idToken();
  co_return co_await m_backend->call(name, std::move(request), token, options.timeoutMs);
}

}  // namespace cloud
