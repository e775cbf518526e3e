#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace cloud {
class LoopbackHttpServer;
}

// What a player view's page shows at the moment it is asked for.
struct YtPageState {
  QString videoId;  // empty: none yet
  int startSecond = 0;
  QString quality = QStringLiteral("default");
};

// The small HTTP server of one online player view, on 127.0.0.1 at a port the system picks. Every
// request, whatever its method, path or query, gets the player page for the view's state of that
// moment. It lives as long as its view; closing it drops open connections.
class YtPageServer {
 public:
  using StateSource = std::function<YtPageState()>;
  // The page to answer with, made when a request comes in, for the server's port.
  using PageSource = std::function<QString(quint16 port)>;

  // `embedOrigin`: where the page's frame loads the video site's player from (ytEmbedOrigin).
  YtPageServer(QString embedOrigin, StateSource state);
  // A server of a page of another kind (the link player's, which has no bridge).
  explicit YtPageServer(PageSource page);
  ~YtPageServer();
  YtPageServer(const YtPageServer&) = delete;
  YtPageServer& operator=(const YtPageServer&) = delete;

  // Binds once; false when binding fails (the view then never loads a page) or it was closed.
  bool start();
  bool isReady() const { return m_ready; }
  quint16 port() const { return m_port; }
  // The origin the view's web view is kept on: "http://127.0.0.1:" + port.
  QUrl origin() const;
  int pageCounter() const { return m_pageCounter; }
  // The address of the current page load (what a new web view opens first).
  QUrl pageAddress() const;
  // Raises the page counter and gives the address of that new load.
  QUrl nextPageAddress();
  void close();

 private:
  PageSource m_page;
  std::unique_ptr<cloud::LoopbackHttpServer> m_server;
  quint16 m_port = 0;
  bool m_ready = false;
  bool m_started = false;
  int m_pageCounter = 0;
};
