/*
 * Serves one player page over a loopback HTTP server, building it anew for each request. The port
 * is known only after start(), so addresses are to be asked for after that.
 */
#include "features/online_class/data/yt_page_server.h"

#include "cloud/loopback_http_server.h"
#include "core/logging/app_logger.h"
#include "features/online_class/domain/yt_player_page.h"

YtPageServer::YtPageServer(QString embedOrigin, StateSource state)
    : YtPageServer([origin = std::move(embedOrigin), state = std::move(state)](quint16 port) {
        // Without a state source the page is built from the default state, with no video and
        // second 0.
        const YtPageState now = state ? state() : YtPageState{};
        return ytPlayerHtml(now.videoId, now.startSecond, port, now.quality, origin);
      }) {}

YtPageServer::YtPageServer(PageSource page) : m_page(std::move(page)) {}

YtPageServer::~YtPageServer() = default;

bool YtPageServer::start() {
  // A repeated call returns the first result; after close() that is false, since the server is not
  // bound again.
  if (m_started) return m_ready;
  m_started = true;
  auto server = std::make_unique<cloud::LoopbackHttpServer>([this](const cloud::HttpRequest&) {
    cloud::HttpResponse response;
    // A failure while building the page becomes an empty 500 answer instead of leaving the
    // handler.
    try {
      response.contentType = "text/html; charset=utf-8";
      response.headers.insert("Cache-Control", "no-store");
      response.body = m_page ? m_page(m_port).toUtf8() : QByteArray();
    } catch (...) {
      response.status = 500;
      response.contentType = "text/plain; charset=utf-8";
      response.body.clear();
    }
    return response;
  });
  if (!server->listen(0)) {
    AppLogger::warning(QStringLiteral("Could not bind the player page server"),
                       QStringLiteral("YtPageServer"));
    m_ready = false;
    return false;
  }
  m_port = server->port();
  m_server = std::move(server);
  m_ready = true;
  return true;
}

QUrl YtPageServer::origin() const {
  return QUrl(ytPageOrigin(m_port));
}

QUrl YtPageServer::pageAddress() const {
  return ytPageAddress(m_port, m_pageCounter);
}

QUrl YtPageServer::nextPageAddress() {
  // Raised first, so the new address differs from the last one.
  return ytPageAddress(m_port, ++m_pageCounter);
}

void YtPageServer::close() {
  m_server.reset();
  m_ready = false;
}
