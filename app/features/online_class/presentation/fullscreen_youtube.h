#pragma once

#include "features/online_class/presentation/fullscreen_player_frame.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kit {
class ProviderContainer;
}

// Plays one saved link at once, on a black page of its own laid over the whole window: the video
// site's embedded player with its own controls, served from a loopback page server that lives as long
// as the page. A link without a video id is refused here ("This YouTube link is not valid").
class FullscreenYoutube : public FullscreenPlayerFrame {
  Q_OBJECT
 public:
  FullscreenYoutube(kit::ProviderContainer& container, QString link, QWidget* parent = nullptr);

  const QString& link() const { return m_link; }
  std::optional<QString> videoId() const { return m_videoId; }
  bool isReady() const { return m_ready; }
  // The page the web view opens; empty until the server listens.
  QUrl pageAddress() const;
  // The message shown instead of the player, or null.
  QWidget* message() const { return m_message; }

  bool onRemote(RemoteAction action) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString m_link;
  std::optional<QString> m_videoId;
  bool m_ready = false;
  QWidget* m_message = nullptr;
};

// Lays the link player over the whole window of `context`; null without a window.
FullscreenYoutube* openFullscreenYoutube(QWidget* context, kit::ProviderContainer& container, const QString& link);
