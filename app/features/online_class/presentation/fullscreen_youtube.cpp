/*
 * Plays a single link in the site's own embedded player, below a bar with a back button. The
 * constructor does all the work: it takes the video id from the link, starts a loopback page
 * server for it and points a web view at that server. A link without an id gives a message, and a
 * server that fails to start or a host without web views gives the waiting ring. In each case the
 * bar stays, so the view can be left.
 */
#include "features/online_class/presentation/fullscreen_youtube.h"

#include "core/config/deployment_settings.h"
#include "core/navigation/app_bar_actions.h"
#include "core/platform/app_plugins.h"
#include "core/remote/remote_controller.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "engine/plugins/html_webview.h"
#include "features/online_class/data/yt_page_server.h"
#include "features/online_class/domain/yt_player_page.h"
#include "features/online_class/presentation/player_layers.h"
#include "kit/provider.h"
#include "shared/widgets/app_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// Builds the bar before looking at the link, so the way back exists whichever body follows.
FullscreenYoutube::FullscreenYoutube(kit::ProviderContainer& container, QString link, QWidget* parent)
    : FullscreenPlayerFrame(parent), m_link(std::move(link)) {
  setObjectName(QStringLiteral("fullscreenYoutube"));
  const DeploymentSettings& site = container.read(deploymentSettingsProvider);
  m_videoId = extractYtId(m_link, site);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new VideoSurface(this);
  bar->setFixedHeight(56);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(AppSpace::xs, 0, AppSpace::l, 0);
  auto* back = new AppBarIconButton(AppIcons::arrowBack, [this] { close(); }, BiText("Back", "पीछे"), bar);
  back->setObjectName(QStringLiteral("linkPlayerBack"));
  barRow->addWidget(back);
  barRow->addWidget(new AppText(BiText("Online Class"), {.role = AppType::title, .color = AppColors::onDark,
                                                        .wrap = false, .name = QStringLiteral("linkPlayerTitle")},
                                bar),
                    1);
  layout->addWidget(bar);
  auto* body = new VideoSurface(this);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(body, 1);

  if (!m_videoId) {
    m_message = darkMessage(BiText("This YouTube link is not valid", "YouTube लिंक सही नहीं है"),
                            QStringLiteral("linkPlayerMessage"), body);
    bodyLayout->addWidget(m_message);
  } else {
    m_server = std::make_unique<YtPageServer>(
        [id = *m_videoId, origin = ytEmbedOrigin(site)](quint16 port) { return ytLinkPlayerHtml(id, port, origin); });
    // Set before pageAddress() is used below, which gives an empty address while m_ready is false.
    m_ready = m_server->start();
    auto* webviews = container.read(appPluginsProvider).find<engine::HtmlWebview>();
    if (m_ready && webviews) {
      engine::WebView* view = webviews->createWebView(body);
      view->setObjectName(QStringLiteral("linkPlayerWebView"));
      // The page itself never leaves the loopback origin; the player's frame loads what it needs.
      view->restrictToOrigin(m_server->origin());
      view->loadUrl(pageAddress());
      bodyLayout->addWidget(view);
      m_webView = view;
    } else {
      // Also when the server cannot bind: leaving the page is the way out.
      bodyLayout->addWidget(waitingRing(body), 0, Qt::AlignCenter);
    }
  }
}

// m_ready also guards the pointer: for an invalid link no server is created, m_ready stays false
// and m_server is not touched.
QUrl FullscreenYoutube::pageAddress() const {
  if (!m_ready) return {};
  return QUrl(m_server->origin().toString() + QStringLiteral("/"));
}

// Takes only the two keys that leave the view; the others return false and pass to the handler
// below, as playback is left to the embedded player's own controls.
bool FullscreenYoutube::onRemote(RemoteAction action) {
  if (action != RemoteAction::back && action != RemoteAction::exitFullscreen) return false;
  close();
  return true;
}

// The mouse's back button leaves the view like the remote's back key; other buttons keep the
// default handling.
void FullscreenYoutube::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    close();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

FullscreenYoutube* openFullscreenYoutube(QWidget* context, kit::ProviderContainer& container, const QString& link) {
  return openOverWindow<FullscreenYoutube>(context, container, link);
}
