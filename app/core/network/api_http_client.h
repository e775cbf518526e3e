#pragma once

#include "kit/http.h"
#include "kit/logging.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// Limits of one request that differ from the client's own.
struct ApiRequestOptions {
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;
};

// The HTTP client for the program's own API server: a thin layer over kit's client that adds the
// base address, time limits, JSON headers and request logging (when given a logger). Copies share
// one configuration.
class ApiHttpClient {
 public:
  struct Config {
    QUrl baseAddress;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    std::chrono::milliseconds sendTimeout{30000};
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                 {"Accept", "application/json"}};
  };

  // `logger` may be null (no request logging); it must outlive every request.
  explicit ApiHttpClient(QUrl baseAddress, kit::Log* logger = nullptr);

  const Config& config() const;

  // Relative addresses resolve against the base address. Every HTTP status is an answer for the
  // caller to judge; only transport failures and time-outs come back as errors
  // (`Response::answered()` false).
  QCoro::Task<kit::http::Response> get(const QString& address, ApiRequestOptions options = {}) const;
  QCoro::Task<kit::http::Response> send(kit::http::Request request, ApiRequestOptions options = {}) const;

  struct Shared;

 private:
  std::shared_ptr<const Shared> m_shared;
};

// The base address for an API server setting: a host or an address, with the path "/v3".
QUrl apiBaseAddressFor(const QString& apiServer);

// The program's logger, handed to the HTTP client's request logging.
extern const kit::Provider<kit::Log> httpLoggerProvider;
extern const kit::Provider<ApiHttpClient> apiHttpClientProvider;
