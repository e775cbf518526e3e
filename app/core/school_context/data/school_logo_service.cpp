#include "core/school_context/data/school_logo_service.h"

#include "kit/http.h"

#include <chrono>

using namespace std::chrono_literals;

QCoro::Task<std::optional<QByteArray>> SchoolLogoService::fetch(QUrl url) const {
  if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) co_return std::nullopt;
  kit::http::Request request;
  request.url = std::move(url);
  request.connectTimeout = 10s;
  request.receiveTimeout = 10s;
  const kit::http::Response response = co_await kit::http::send(std::move(request));
  if (!response.answered() || response.status != 200) co_return std::nullopt;
  co_return response.body;
}

const kit::Provider<SchoolLogoService> schoolLogoServiceProvider{
    "schoolLogoServiceProvider", [](kit::Ref&) { return std::make_shared<SchoolLogoService>(); }};
