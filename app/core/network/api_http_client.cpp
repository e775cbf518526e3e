#include "core/network/api_http_client.h"

#include "core/config/deployment_settings.h"
#include "core/logging/app_logger.h"

#include <algorithm>
#include <vector>

namespace {

// One step every request, answer and failure passes through, in the client's order.
class HttpInterceptor {
 public:
  virtual ~HttpInterceptor() = default;
  virtual void onRequest(kit::http::Request& request) = 0;
  virtual void onResponse(const kit::http::Request& request, kit::http::Response& response) = 0;
  virtual void onError(const kit::http::Request& request, kit::http::Response& failure) = 0;
};

// Writes one debug record per event, titled with the full address. Logging never fails a request.
class RequestLogInterceptor final : public HttpInterceptor {
 public:
  explicit RequestLogInterceptor(kit::Log* log) : m_log(log) {}

  void onRequest(kit::http::Request& request) override {
    write(QStringLiteral("request %1 %2").arg(QString::fromLatin1(request.method), address(request)));
  }
  void onResponse(const kit::http::Request& request, kit::http::Response& response) override {
    write(QStringLiteral("response %1 %2 (%3 bytes)")
              .arg(address(request))
              .arg(response.status)
              .arg(response.body.size()));
  }
  void onError(const kit::http::Request& request, kit::http::Response& failure) override {
    write(QStringLiteral("error %1: %2").arg(address(request), failure.error));
  }

 private:
  static QString address(const kit::http::Request& request) {
    return request.url.toString(QUrl::FullyEncoded);
  }
  void write(const QString& text) {
    try {
      m_log->debug(AppLogger::_tagged(text, QStringLiteral("ApiHttpClient")));
    } catch (...) {
    }
  }
  kit::Log* m_log;
};

// The place where an authorisation header would be added; the API server asks for none yet,
// so requests and failures pass on unchanged.
class AuthInterceptor final : public HttpInterceptor {
 public:
  void onRequest(kit::http::Request&) override {}
  void onResponse(const kit::http::Request&, kit::http::Response&) override {}
  void onError(const kit::http::Request&, kit::http::Response&) override {}
};

}  // namespace

struct ApiHttpClient::Shared {
  Config config;
  std::vector<std::unique_ptr<HttpInterceptor>> interceptors;
};

namespace {

// The transport times the wait for the first answer byte as one span and cannot tell connecting
// from waiting for the server, so that span is bounded by the shorter of the two limits; the
// receive limit then runs again between chunks. Bodies are small, the upload is not timed apart.
QCoro::Task<kit::http::Response> sendThrough(std::shared_ptr<const ApiHttpClient::Shared> shared,
                                             kit::http::Request request, ApiRequestOptions options) {
  const ApiHttpClient::Config& config = shared->config;
  if (request.url.isRelative() && config.baseAddress.isValid()) {
    QUrl base = config.baseAddress;
    if (!base.path().endsWith(QLatin1Char('/'))) base.setPath(base.path() + QLatin1Char('/'));
    QString relative = request.url.toString();
    while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
    request.url = base.resolved(QUrl(relative));
  }
  QList<QPair<QByteArray, QByteArray>> headers = config.headers;
  headers.append(request.headers);
  request.headers = headers;
  const std::chrono::milliseconds receive = options.receiveTimeout.value_or(config.receiveTimeout);
  request.receiveTimeout = receive;
  request.connectTimeout = receive.count() > 0 && config.connectTimeout.count() > 0
                               ? std::min(receive, config.connectTimeout)
                               : std::max(receive, config.connectTimeout);

  for (const auto& step : shared->interceptors) step->onRequest(request);
  kit::http::Response response = co_await kit::http::send(request);
  for (const auto& step : shared->interceptors) {
    if (response.answered()) {
      step->onResponse(request, response);
    } else {
      step->onError(request, response);
    }
  }
  co_return response;
}

}  // namespace

ApiHttpClient::ApiHttpClient(QUrl baseAddress, kit::Log* logger) {
  auto shared = std::make_shared<Shared>();
  shared->config.baseAddress = std::move(baseAddress);
  if (logger) shared->interceptors.push_back(std::make_unique<RequestLogInterceptor>(logger));
  shared->interceptors.push_back(std::make_unique<AuthInterceptor>());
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
