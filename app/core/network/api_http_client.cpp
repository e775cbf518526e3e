/*
 * Prepares requests and hands them to kit's client. Both get() and send() end in sendThrough(),
 * which resolves the address, adds headers and limits, logs and waits for the answer. The
 * configuration is not changed after construction, and each running request holds its own
 * reference to it, so a request may outlive the client that started it. The providers build the
 * client from the deployment settings and the program's logger.
 */
#include "core/network/api_http_client.h"

#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"

struct ApiHttpClient::Shared {
  Config config;
  kit::Log* log = nullptr;

  // One debug record per event, titled with the full address. Logging never fails a request.
  void write(const QString& text) const {
    if (!log) return;
    try {
      log->debug(AppLogger::_tagged(text, QStringLiteral("ApiHttpClient")));
    } catch (...) {
    }
  }
};

namespace {

QString addressOf(const kit::http::Request& request) {
  return request.url.toString(QUrl::FullyEncoded);
}

// kit's client bounds the wait for the first answer byte by both limits (the connect limit and the
// receive limit's longest silence), then the receive limit alone between chunks.
QCoro::Task<kit::http::Response> sendThrough(std::shared_ptr<const ApiHttpClient::Shared> shared,
                                             kit::http::Request request, ApiRequestOptions options) {
  const ApiHttpClient::Config& config = shared->config;
  // Absolute addresses pass unchanged, and so do relative ones when there is no valid base.
  if (request.url.isRelative() && config.baseAddress.isValid()) {
    QUrl base = config.baseAddress;
    // URL resolution replaces the last path segment unless the base ends in a slash, and a leading
    // slash discards the base path. With both adjusted, base path "/v3" and "/items" give
    // "/v3/items" rather than "/items".
    if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
    QString relative = request.url.toString();
    while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
    request.url = base.resolved(QUrl(relative));
  }
  // The client's headers come first and the request's own follow, in one list.
  QList<QPair<QByteArray, QByteArray>> headers = config.headers;
  headers.append(request.headers);
  request.headers = headers;
  // A limit in the options wins over the client's: 5000 ms there replaces the default 30000.
  // Receive and connect limits set on the request itself are overwritten.
  const std::chrono::milliseconds receive = options.receiveTimeout.value_or(config.receiveTimeout);
  request.receiveTimeout = receive;
  request.connectTimeout = config.connectTimeout;

  shared->write(QStringLiteral("request %1 %2").arg(QString::fromLatin1(request.method), addressOf(request)));
  kit::http::Response response = co_await kit::http::send(request);
  // A 404 or 500 also counts as answered and is logged with its status.
  if (response.answered()) {
    shared->write(QStringLiteral("response %1 %2 (%3 bytes)")
                      .arg(addressOf(request))
                      .arg(response.status)
                      .arg(response.body.size()));
  } else {
    shared->write(QStringLiteral("error %1: %2").arg(addressOf(request), response.error));
  }
  co_return response;
}

}  // namespace

ApiHttpClient::ApiHttpClient(QUrl baseAddress, kit::Log* logger) {
  auto shared = std::make_shared<Shared>();
  shared->config.baseAddress = std::move(baseAddress);
  shared->log = logger;
  m_shared = std::move(shared);
}

const ApiHttpClient::Config& ApiHttpClient::config() const {
  return m_shared->config;
}

QCoro::Task<kit::http::Response> ApiHttpClient::get(const QString& address, ApiRequestOptions options) const {
  kit::http::Request request;
  request.method = "GET";
  request.url = QUrl(address);
  return sendThrough(m_shared, std::move(request), options);
}

QCoro::Task<kit::http::Response> ApiHttpClient::send(kit::http::Request request,
                                                     ApiRequestOptions options) const {
  return sendThrough(m_shared, std::move(request), options);
}

// "host/api/" becomes an https address with path "/api/v3". Trailing slashes go before the suffix
// test, so "/v3/" ends as "/v3" and not "/v3/v3". A blank setting gives an invalid URL, which
// leaves relative request addresses unresolved.
QUrl apiBaseAddressFor(const QString& apiServer) {
  QString server = apiServer.trimmed();
  if (server.isEmpty()) return {};
  if (!server.contains(QStringLiteral("://"))) server.prepend(QStringLiteral("https://"));
  QUrl url(server);
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (!path.endsWith(QStringLiteral("/v3"))) path += QStringLiteral("/v3");
  url.setPath(path);
  return url;
}

// The empty deleter makes the shared pointer a mere borrower, since the logger must not be deleted
// with the last reference.
const kit::Provider<kit::Log> httpLoggerProvider{"httpLoggerProvider", [](kit::Ref&) {
                                                   // The logger lives for the whole process.
                                                   return std::shared_ptr<kit::Log>(&AppLogger::instance(),
                                                                                    [](kit::Log*) {});
                                                 }};

const kit::Provider<ApiHttpClient> apiHttpClientProvider{
    "apiHttpClientProvider", [](kit::Ref& ref) {
      const DeploymentSettings& settings = ref.read(deploymentSettingsProvider);
      return std::make_shared<ApiHttpClient>(apiBaseAddressFor(settings.apiServer),
                                             &ref.read(httpLoggerProvider));
    }};
