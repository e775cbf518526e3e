/*
 * Downloads a logo image into memory within a size cap and a time limit. fetch asks admits before
 * it makes a request, then gathers the body through a chunk handler that shares a buffer, an
 * interrupt and an over-cap flag with it. Passing the cap and passing the deadline both end the
 * transfer through that interrupt, and fetch then checks the flag, the answer and the status
 * before it gives the bytes.
 */
#include "core/school_context/data/school_logo_service.h"

#include "kit/http.h"

#include <QTimer>

#include <memory>

bool SchoolLogoService::admits(const QUrl& url, const ImageFetchOptions& options) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  if (!options.plainHttpOrigin) return true;
  const QUrl& origin = *options.plainHttpOrigin;
  if (origin.host().isEmpty()) return false;
  // A missing port counts as 80, so an origin without one admits the same host with :80 but not
  // with :8080.
  return origin.scheme().toLower() == scheme && origin.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
         origin.port(80) == url.port(80);
}

QCoro::Task<std::optional<QByteArray>> SchoolLogoService::fetch(QUrl url, ImageFetchOptions options) const {
  if (!admits(url, options)) co_return std::nullopt;
  kit::http::Request request;
  request.url = std::move(url);
  request.connectTimeout = options.limit;
  request.receiveTimeout = options.limit;
  // Streamed, so that an endless or oversized answer stops at the cap instead of filling memory.
  auto body = std::make_shared<QByteArray>();
  auto interrupt = std::make_shared<kit::http::Interrupt>();
  auto tooLong = std::make_shared<bool>(false);
  const qint64 cap = options.maxBytes;
  kit::http::BodyChunks collect = [body, interrupt, tooLong, cap](const QByteArray& chunk) {
    if (*tooLong) return;
    // Checked before appending, so the buffer never outgrows the cap: at cap 10 with 8 bytes held,
    // 2 more are kept and 3 more drop everything.
    if (cap > 0 && body->size() + chunk.size() > cap) {
      *tooLong = true;
      body->clear();
      interrupt->timeOut();
      return;
    }
    body->append(chunk);
  };
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [interrupt] { interrupt->timeOut(); });
  deadline.start(options.limit);
  const kit::http::Response response =
      co_await kit::http::sendStreamed(std::move(request), std::move(collect), interrupt);
  deadline.stop();
  if (*tooLong || !response.answered() || response.status != 200) co_return std::nullopt;
  co_return *body;
}

const kit::Provider<SchoolLogoService> schoolLogoServiceProvider{
    "schoolLogoServiceProvider", [](kit::Ref&) { return std::make_shared<SchoolLogoService>(); }};
