#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace kit {
class ProviderContainer;
}
namespace engine {
class WebView;
}
class YtPageServer;
enum class RemoteAction;

// Plays one saved link at once, on a black page of its own laid over the whole window: the video
// site's embedded player with its own controls, served from a loopback page server that lives as long
// as the page. A link without a video id is refused here ("This YouTube link is not valid").
class FullscreenYoutube : public QWidget {
  Q_OBJECT
 public:
  FullscreenYoutube(kit::ProviderContainer& container, QString link, QWidget* parent = nullptr);
  ~FullscreenYoutube() override;

  const QString& link() const { return m_link; }
  std::optional<QString> videoId() const { return m_videoId; }
  bool isReady() const { return m_ready; }
  // The page the web view opens; empty until the server listens.
  QUrl pageAddress() const;
  // Null until the server listens, and on a host without web views.
  engine::WebView* webView() const;
  // The message shown instead of the player, or null.
  QWidget* message() const { return m_message; }

  // Leaves the page: the server closes at once, the page is deleted once the event loop runs.
  void close();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool _onRemote(RemoteAction action);

  QString m_link;
  std::optional<QString> m_videoId;
  std::unique_ptr<YtPageServer> m_server;
  bool m_ready = false;
  bool m_closed = false;
  QPointer<engine::WebView> m_webView;
  QWidget* m_message = nullptr;
};

// Lays the link player over the whole window of `context`; null without a window.
FullscreenYoutube* openFullscreenYoutube(QWidget* context, kit::ProviderContainer& container, const QString& link);
